// tourbook-dedupe: lists the groups of likely duplicates of the database as
// CSV, from the command line. It changes nothing.
#include "base/consolehost.h"
#include "base/host.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/dismissedduplicates.h"
#include "datastore/duplicatefinder.h"
#include "datastore/referencetables.h"
#include "formats/duplicatescsv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the command line into a CSV list of likely duplicate groups, sent to standard output or to
// a file. Options are parsed first into one TArguments, and a help, version or error result ends
// the run before any data is read. Then main sets the data directory, loads the reference tables
// and the database, finds the groups and, unless --all was given, drops the dismissed ones. Each
// stage that ends the run early returns its exit status through main, with messages on standard
// error.
const char* const kProgram = "tourbook-dedupe";

// The exit statuses, as --help lists them.
enum : int {
    // These numbers are repeated in the text of kUsage, so a change here needs the same change
    // there.
    kExitSuccess = 0,
    kExitDataFiles = 1, // a reference table is missing, or a data file cannot be read
    kExitArguments = 2, // the arguments are wrong
    kExitWrite = 3,     // standard output or the CSV file cannot be written
};

const char* const kUsage =
    "Usage: tourbook-dedupe [-C DIR] [--csv FILE] [--all]\n"
    "\n"
    "Finds the likely duplicates among all businesses of the Tourbook database\n"
    "data.tbk and writes them as CSV (UTF-8, a header row first), one row per\n"
    "business: the number of its group, the reasons that group it, then its\n"
    "fields in the columns of the CSV export of every field (name, address 1,\n"
    "address 2, city, state, ZIP, phone, fax, contact), its business type and\n"
    "its music types. Businesses are grouped when they have:\n"
    "  same phone    the same phone number (area code, exchange and line number),\n"
    "                or the fax number of one is the phone number of the other;\n"
    "  same name     the same name, apart from letter case, punctuation, blanks,\n"
    "                \"&\" for \"and\", a leading \"The\" or a trailing \", The\" and\n"
    "                a trailing Inc, LLC, Ltd or Co, in the same city and state;\n"
    "  similar name  names of the same city and state one or two letters apart,\n"
    "                or of the same words in another order;\n"
    "  same address  the same first address line and the same ZIP code (its\n"
    "                first five digits).\n"
    "Groups the program's NOT DUPLICATES dismissed are left out, unless --all;\n"
    "a dismissed group comes back when one of its businesses changes. The\n"
    "strongest groups come first, then by name. Nothing is changed.\n"
    "\n"
    "The reference tables and data.tbk are read from DIR, or from the working\n"
    "directory; the dismissed groups from $XDG_STATE_HOME/tourbook (or\n"
    "~/.local/state/tourbook).\n"
    "\n"
    "Options:\n"
    "  -C DIR       read the data files in DIR\n"
    "  --csv FILE   write the CSV to FILE (replaced only once written whole)\n"
    "               instead of standard output\n"
    "  --all        include the groups dismissed as not duplicates\n"
    "  -h, --help   show this text\n"
    "  --version    show the program's version\n"
    "\n"
    "Exit status:\n"
    "  0  the groups are written (perhaps none)\n"
    "  1  a reference file is missing, or a data file cannot be read\n"
    "  2  the arguments are wrong\n"
    "  3  standard output or FILE cannot be written\n";

// Messages go to standard error so that they never mix with CSV rows on standard output.
void say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// Returns the status as well as printing, so a parser can report and stop in one return statement.
int wrongArguments(const std::string& text) {
    say(text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    return kExitArguments;
}

// An empty dir stands for the working directory and an empty csv for standard output.
struct TArguments {
    std::string dir;
    std::string csv;
    bool all = false;
};

// Lies outside the exit statuses 0 to 3. Zero could not mean "go on", because --help ends the run
// with status 0.
constexpr int kRun = -1;

int printed(const char* text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitWrite;
}

// Reads the option at argv[i] (and its value, moving i past it). Returns
// kRun, or the exit status when the run ends here.
int parseOption(int argc, char** argv, int& i, TArguments& args) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help"))
        return printed(kUsage);
    if (!std::strcmp(a, "--version")) {
        const std::string version = std::string(kProgram) + " " + TOURBOOK_VERSION + "\n";
        return printed(version.c_str());
    }
    // The second character tells the two apart: 'C' in "-C", '-' in "--csv".
    if (!std::strcmp(a, "-C") || !std::strcmp(a, "--csv")) {
        // i is the caller's loop index, so advancing it here keeps parseArguments from reading the
        // value as an option. With "--csv" as the last of two arguments, i goes from 1 to 2,
        // equals argc, and the run ends with status 2.
        if (++i >= argc) {
            return wrongArguments(std::string(a) +
                                  (a[1] == 'C' ? " needs a directory" : " needs a file"));
        }
        (a[1] == 'C' ? args.dir : args.csv) = argv[i];
        return kRun;
    }
    // The joined forms: "--csv=out.csv" skips six characters and gives "out.csv", "-C/data" skips
    // two and gives "/data".
    if (!std::strncmp(a, "--csv=", 6)) {
        args.csv = a + 6;
    } else if (!std::strncmp(a, "-C", 2) && a[2]) {
        args.dir = a + 2;
    } else if (!std::strcmp(a, "--all")) {
        args.all = true;
    } else {
        return wrongArguments(std::string("unknown option ") + a);
    }
    if (args.csv.empty() && !std::strncmp(a, "--csv", 5))
        return wrongArguments("--csv needs a file");
    return kRun;
}

int parseArguments(int argc, char** argv, TArguments& args) {
    for (int i = 1; i < argc; ++i) {
        // A lone "-" and an empty argument are refused here too, so parseOption sees only a dash
        // followed by something.
        if (argv[i][0] != '-' || !argv[i][1])
            return wrongArguments(std::string("unexpected argument ") + argv[i]);
        if (int status = parseOption(argc, argv, i, args); status != kRun)
            return status;
    }
    return kRun;
}

int writeStandardOutput(const std::string& text) {
    // The flush is part of the test because buffered text can still fail to arrive, on a full disk
    // for example, after fwrite has accepted it.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        say(std::string("could not write standard output: ") + std::strerror(errno));
        return kExitWrite;
    }
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    TConsoleHost console(kProgram);
    // The host is a local of main, so the pointer stays valid until main returns.
    setHost(&console);
    TArguments args;
    if (int status = parseArguments(argc, argv, args); status != kRun)
        return status;
    // Must come before the two loads below, which read from this directory.
    setDataDirectory(args.dir);
    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        const std::string folder = args.dir.empty() ? "the working directory" : args.dir;
        say(failure.text() + " (looked for in " + folder + ")");
        return kExitDataFiles;
    }
    if (!readDatabase(&failure)) {
        say(failure.describe());
        return kExitDataFiles;
    }
    std::vector<TDuplicateGroup> groups = findDuplicateGroups();
    if (!args.all) {
        TDismissedDuplicates dismissed;
        // Without the file every group is shown: nothing is lost by that.
        if (!dismissed.load(&failure))
            say(failure.describe() + "; the dismissed groups are shown too");
        // Runs after a failed load as well, which costs only a message and leaves the exit status
        // to the write below.
        groups = dismissed.without(std::move(groups));
    }
    if (args.csv.empty())
        return writeStandardOutput(duplicateGroupsCsv(groups));
    if (!writeDuplicateGroupsCsv(args.csv, groups, &failure)) {
        say(failure.describe());
        return kExitWrite;
    }
    return kExitSuccess;
}
