// The user's own folder of data files, found by the desktop's user-dirs
// rules.
#include "shell/datafolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Unset and empty variables both come back empty, and no std::string is built from a null pointer.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // A non-blank character was found above, so this search cannot fail.
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A value as the file writes it: "$HOME/Name" or "/absolute/path", in
// double quotes, with \" \\ \$ \` escapes. Anything else is not a folder.
std::string folderValue(const std::string& raw, const std::string& home) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return {};
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        // A backslash right before the closing quote has nothing left to escape and is kept as it
        // is.
        if (raw[i] == '\\' && i + 2 < raw.size())
            ++i;
        value += raw[i];
    }
    // Only a whole "$HOME" counts: with home /home/u, "$HOME/Docs" gives /home/u/Docs, while
    // "$HOMES/Docs" does not start with a slash and is refused below.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
        value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
        return {};
    }
    // Trailing slashes go, since callers append "/Name"; a lone "/" stays.
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    return value;
}

} // namespace

TFolderEnvironment processFolderEnvironment() {
    return {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("TOURBOOK_DATA_DIR")};
}

std::string documentsSetting(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        const std::string key = "XDG_DOCUMENTS_DIR";
        if (line.rfind(key, 0) != 0)
            continue;
        const std::string rest = trimmed(line.substr(key.size()));
        // The key must be followed by "=", blanks aside, so a longer name such as
        // XDG_DOCUMENTS_DIR2 does not match.
        if (rest.empty() || rest[0] != '=')
            continue;
        const std::string value = folderValue(trimmed(rest.substr(1)), home);
        // A later line with an unusable value leaves an earlier good one in force.
        if (!value.empty())
            found = value;
    }
    return found;
}

std::string documentsFolder(const TFolderEnvironment& env) {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const std::string config = !env.configHome.empty() && env.configHome[0] == '/'
                                   ? env.configHome
                                   : env.home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    // A file that cannot be opened and one without a usable setting both end in the default below.
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        const std::string setting = documentsSetting(text.str(), env.home);
        if (!setting.empty())
            return setting;
    }
    return env.home + "/Documents";
}

std::string userDataFolder(const TFolderEnvironment& env) {
    // The override is taken as given, with no "/Tourbook" added.
    if (!env.dataDirectory.empty())
        return env.dataDirectory;
    return documentsFolder(env) + "/Tourbook";
}
