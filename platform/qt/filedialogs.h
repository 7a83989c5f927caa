// The open and save file dialogs, set up from a TOpenFileName record.
//
// Both dialogs list the files of the filter's pattern, start in the initial
// directory with an empty file name (whatever the path buffer held) and add
// the default extension to a name typed without one. The open dialog takes
// only a file that exists. The save dialog takes new names too, and before
// it takes the name of a file that exists it asks, while it is still open,
// whether to replace it; answering No leaves the user in the dialog. Neither
// dialog changes the working directory.
#pragma once

#include <string>

// Flags of TOpenFileName::flags.
inline constexpr unsigned long OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr unsigned long OFN_HIDEREADONLY = 0x0004;
inline constexpr unsigned long OFN_NOCHANGEDIR = 0x0008;
inline constexpr unsigned long OFN_SHOWHELP = 0x0010;
inline constexpr unsigned long OFN_PATHMUSTEXIST = 0x0800;
inline constexpr unsigned long OFN_FILEMUSTEXIST = 0x1000;

struct TOpenFileName {
    const char* filterLabel = nullptr;   // "Tourbook search files"
    const char* filterPattern = nullptr; // "*.tbs"
    int filterIndex = 0;                 // 1 for the first (only) filter
    char* file = nullptr;                // path buffer: the chosen path on return
    int maxFile = 0;                     // its size, the final NUL included
    char* fileTitle = nullptr;           // name buffer: the chosen name without path
    int maxFileTitle = 0;
    const char* initialDir = nullptr; // where the dialog starts
    const char* title = nullptr;      // the dialog's title
    unsigned long flags = 0;
    const char* defExt = nullptr; // extension added to a name without one ("tbs")
};

// Show the dialog; true when the user chose a file, whose path (Windows
// character set, cut to the buffer) is then in file and its name in
// fileTitle. false when the user cancelled; the buffers are left as they
// were then.
bool GetOpenFileName(TOpenFileName& ofn);
bool GetSaveFileName(TOpenFileName& ofn);

// The question asked before the save dialog replaces an existing file.
std::string replaceQuestion(const std::string& path);
