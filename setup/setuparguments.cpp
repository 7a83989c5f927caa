// Reading the command line of tourbook-setup.
#include "setup/setuparguments.h"

#include "setup/setupscript.h"

#include <cstring>

// Turns the installer's command line into a TSetupArguments and holds the usage text.
// parseSetupArguments walks the arguments from left to right, answers help and version itself and
// hands the others to takeArgument, which moves the shared index past a value it uses and leaves
// N=DIR to parseDiskFolder. Rules that involve several arguments are mostly checked after the
// walk, so --menu may stand before --destination.
const char* const kSetupUsage =
    "Usage: tourbook-setup\n"
    "       tourbook-setup --destination DIR [--source-disk N=DIR ...] [--menu|--no-menu]\n"
    "       tourbook-setup --uninstall DIR\n"
    "       tourbook-setup --help | --version\n"
    "Without arguments the installer asks its questions in dialogs, reading setup.inf\n"
    "from the working folder. With --destination it installs into DIR without\n"
    "questions: disk 1 is the working folder, each further disk N is the folder\n"
    "given by --source-disk N=DIR, and the program group is added to the\n"
    "application menu unless --no-menu is given. --uninstall removes what an\n"
    "installation into DIR created, and nothing else.\n";

namespace {

// "N=DIR" with N a disk number from 2.
bool parseDiskFolder(const char* text, int& disk, std::string& folder) {
    // The first '=' splits the text, so the folder may contain one itself: "3=/mnt/a=b" gives disk
    // 3 and "/mnt/a=b".
    const char* eq = std::strchr(text, '=');
    if (!eq || eq == text || eq[1] == '\0')
        return false;
    int n = 0;
    for (const char* p = text; p < eq; ++p) {
        // Testing n before the next digit is added keeps it from overflowing: it never passes 999,
        // and a longer row of digits is refused here.
        if (*p < '0' || *p > '9' || n > kMaxDisks)
            return false;
        n = n * 10 + (*p - '0');
    }
    if (n < 2 || n > kMaxDisks)
        return false;
    disk = n;
    folder = eq + 1;
    return true;
}

// Takes the argument at i (and its value, moving i past it) into out; 0
// with the reason when it is not one of the program's.
int takeArgument(int argc, const char* const* argv, int& i, TSetupArguments& out,
                 std::string& error) {
    using TMode = TSetupArguments::TMode;
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--menu" || arg == "--no-menu") {
        out.menu = arg == "--menu";
        return 1;
    }
    if ((arg == "--destination" || arg == "--uninstall") && hasValue) {
        // The mode doubles as the mark that a folder was already given, so a second --destination
        // is refused as well.
        if (out.mode != TMode::Dialogs) {
            error = "--destination and --uninstall are given once, and not together";
            return 0;
        }
        out.mode = arg == "--uninstall" ? TMode::Uninstall : TMode::Unattended;
        out.destination = argv[++i];
        return 1;
    }
    if (arg == "--source-disk" && hasValue) {
        int disk = 0;
        std::string folder;
        if (!parseDiskFolder(argv[++i], disk, folder)) {
            error = std::string("--source-disk wants N=DIR with N from 2 to ") +
                    std::to_string(kMaxDisks) + ", not \"" + argv[i] + "\"";
            return 0;
        }
        // A disk given twice keeps the later folder.
        out.diskFolders[disk] = folder;
        return 1;
    }
    error = hasValue || arg.compare(0, 2, "--") != 0 ? "unknown argument \"" + arg + "\""
                                                     : arg + " wants a value";
    return 0;
}

} // namespace

int parseSetupArguments(int argc, const char* const* argv, TSetupArguments& out,
                        std::string& error) {
    using TMode = TSetupArguments::TMode;
    out = TSetupArguments{};
    bool unattendedOnly = false;
    // Starts at 0, so argv must begin after the program's name.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out.mode = TMode::Help;
            return 1;
        }
        if (arg == "--version") {
            out.mode = TMode::Version;
            return 1;
        }
        // Remembered apart from out, because --menu sets what is already the default and would
        // leave no trace there.
        if (arg == "--menu" || arg == "--no-menu" || arg == "--source-disk")
            unattendedOnly = true;
        if (!takeArgument(argc, argv, i, out, error))
            return 0;
    }
    // Help and version have returned by now, so this catches an empty value, as in --destination
    // "".
    if (out.destination.empty() && out.mode != TMode::Dialogs) {
        error = "the folder given is empty";
        return 0;
    }
    if (unattendedOnly && out.mode != TMode::Unattended) {
        error = "--source-disk, --menu and --no-menu go with --destination";
        return 0;
    }
    return 1;
}
