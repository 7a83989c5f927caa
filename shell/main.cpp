// The entry of the windowed program. The command line names a saved search
// to run at start-up, or asks for the usage, the version or the data folder.
#include "base/host.h"
#include "datastore/datafiles.h"
#include "formats/htmlexport.h"
#include "platform/qt/application.h"
#include "platform/qt/customcontrols.h"
#include "platform/qt/qthost.h"
#include "resources/registration.h"
#include "shell/datafolder.h"
#include "shell/tourbookapp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: tourbook [SEARCH.tbs]\n"
    "\n"
    "Opens the Tourbook database of the working directory. A saved search\n"
    "given on the command line is run at once, as \"Open Saved Search\" runs\n"
    "it: the matching records go to the clipboard.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n"
    "  --data-folder  show the folder the desktop's launcher starts the program\n"
    "                 in: Tourbook in the documents folder, or TOURBOOK_DATA_DIR\n"
    "  --             end of the options\n";

constexpr int kRun = -1;

int wrongArguments(const std::string& text) {
    std::fprintf(stderr, "tourbook: %s\nTry 'tourbook --help' for more information.\n",
                 text.c_str());
    return 2;
}

// Reads the command line before the window system is asked for anything,
// so that the answers come without a display. Returns kRun, or the exit
// status when the run ends here.
int parseArguments(int argc, char** argv, std::string& searchFile) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!options || a[0] != '-' || a[1] == '\0') {
            if (!searchFile.empty())
                return wrongArguments("give one search file");
            searchFile = a;
        } else if (!std::strcmp(a, "--")) {
            options = false;
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(a, "--version")) {
            std::printf("tourbook %s\n", TOURBOOK_VERSION);
            return 0;
        } else if (!std::strcmp(a, "--data-folder")) {
            std::printf("%s\n", userDataFolder(processFolderEnvironment()).c_str());
            return 0;
        } else if (!std::strncmp(a, "-platform", 9) || !std::strncmp(a, "-style", 6) ||
                   !std::strncmp(a, "-display", 8)) {
            // Options of the window system, which it reads itself.
            if (!std::strchr(a, '=') && i + 1 < argc)
                ++i;
        } else {
            return wrongArguments(std::string("unknown option ") + a);
        }
    }
    return kRun;
}

} // namespace

int main(int argc, char** argv) {
    std::string searchFile;
    const int status = parseArguments(argc, argv, searchFile);
    if (status != kRun)
        return std::fflush(stdout) == 0 ? status : 3;
    // A display that cannot be reached ends the program with a message.
    if (const int failed = checkWindowSystem(argc, argv, "tourbook"))
        return failed;

    QApplication qtApplication(argc, argv);
    // Lets the desktop match the windows with the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tourbook"));
    TQtHost qtHost;
    installClipboardTable();
    registerProgramTemplates();

    const bool customControls = loadCustomControls();
    if (!customControls)
        messageBox("Unable to load Borland Controls", TMessageStyle::StopOk, "System Error");

    // The data files stay the ones of the directory the program started in,
    // whatever directory a file dialog browses to later.
    if (char* cwd = getcwd(nullptr, 0)) {
        setDataDirectory(cwd);
        std::free(cwd);
    }

    int result;
    {
        Ttourbook application("Tourbook");
        application.setStartSearch(searchFile);
        result = application.Run();
    }
    if (customControls)
        unloadCustomControls();
    return result;
}
