// The user's own folder of data files: Tourbook in the documents folder, as
// the desktop's user-dirs settings name it. No Qt: the launcher asks the
// program for it before anything is shown, and tests give it any setting.
#pragma once

#include <string>

// The environment the folder depends on; empty means unset.
struct TFolderEnvironment {
    std::string home;          // HOME
    std::string configHome;    // XDG_CONFIG_HOME
    std::string dataDirectory; // TOURBOOK_DATA_DIR, which overrides the rest
};

// The environment of this process.
TFolderEnvironment processFolderEnvironment();

// The documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs in the config
// folder (XDG_CONFIG_HOME, or .config in the home folder), with "$HOME"
// expanded; without one, Documents in the home folder.
std::string documentsFolder(const TFolderEnvironment& env);

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, with
// "$HOME" expanded; empty when the text does not set it (the last setting
// counts, as when the shell reads the file).
std::string documentsSetting(const std::string& text, const std::string& home);

// The folder the program works in: TOURBOOK_DATA_DIR when set, else
// Tourbook in the documents folder.
std::string userDataFolder(const TFolderEnvironment& env);
