// tourbook-import: adds the businesses of a CSV file to the database, from
// the command line.
#include "base/consolehost.h"
#include "base/host.h"
#include "base/numbertext.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "formats/csvimport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns the command line into import options, loads the reference tables and the database, reads
// the CSV text and hands it to importCsvText, then reports the outcome. Parsing fills one
// TArguments, and each parsing function returns either kRun to go on or the exit status to stop
// with, which main passes back unchanged. The tables and the database have to be loaded before the
// import runs. A hook in the options writes the rejected rows while the import is still under way.
// Only the final summary goes to standard output during an import; the messages go to standard
// error.
const char* const kProgram = "tourbook-import";

// The exit statuses, as --help lists them.
enum : int {
    // These numbers are repeated in the "Exit status" part of kUsage, so a change here needs the
    // same change in that text.
    kExitSuccess = 0,
    kExitDataFiles = 1, // a reference table or the database cannot be read
    kExitInput = 2,     // the CSV file cannot be read or mapped, or the arguments are wrong
    kExitWrite = 3,     // the database, its backup or the rejected rows cannot be written
};

// Rows told one by one on standard error; the rest are only counted.
constexpr size_t kRowsTold = 20;

// Printed with fputs, so a percent sign in it would need no doubling. The doubled backslash in
// '\\t' makes the user see a backslash and a t, which is the two-character spelling setSeparator
// accepts.
const char* const kUsage =
    "Usage: tourbook-import [-C DIR] [--map COLUMN=FIELD ...] [--dry-run] [--update]\n"
    "                       [--separator C] [--type NAME] [--music \"NAME;NAME\"]\n"
    "                       [--] FILE.csv\n"
    "\n"
    "Adds the businesses of a CSV file (RFC 4180, UTF-8 or the Windows character\n"
    "set, a header row first) to the Tourbook database data.tbk, in name order.\n"
    "The fields are separated by commas, semicolons or tabs, whichever the header\n"
    "row uses.\n"
    "The columns are found by their header: the field names of the file formats\n"
    "(name, address 1, address 2, city, state, ZIP, phone, phone area code,\n"
    "phone exchange, phone line number, fax, fax area code, fax exchange, fax\n"
    "line number, contact, business type, music types) and common spellings\n"
    "such as Company, Organization, Zip, Postal Code or Telephone. The business\n"
    "type is given by its name (in any case, with or without a plural s), the\n"
    "state by its abbreviation, the music types by their names separated by\n"
    "semicolons; rows without them take those of --type and --music. A phone or\n"
    "fax number may be one text, such as (615) 555-0123 or +1 615-555-0123,\n"
    "which is split into its parts. The columns that fill no field are named on\n"
    "standard error.\n"
    "\n"
    "Every row is checked as the database editor checks a record. A rejected\n"
    "row is told with its line number and reason, and all rejected rows are\n"
    "written to FILE.rejected.csv beside the input. A row with the same name\n"
    "(regardless of case) and phone as a business already there, or the same\n"
    "name, city and state, is a duplicate: it is skipped, or with --update it\n"
    "updates that business. The database is written once, atomically, and the\n"
    "previous file is kept as data.tbk.bak. The summary \"N added, M updated,\n"
    "K rejected, D duplicates\" goes to standard output; every other message\n"
    "goes to standard error and starts with the program's name.\n"
    "\n"
    "The reference tables and data.tbk are read from DIR, or from the working\n"
    "directory.\n"
    "\n"
    "Options:\n"
    "  -C DIR               read and write the data files in DIR\n"
    "  --map COLUMN=FIELD   fill FIELD from COLUMN (its header or its number\n"
    "                       from 1); FIELD none leaves the column out\n"
    "  --dry-run            check and count everything, change nothing\n"
    "  --update             duplicates update the business they duplicate\n"
    "  --separator C        the fields are separated by C: ',', ';' or '\\t' (a tab)\n"
    "  --type NAME          the business type of new businesses whose rows have none\n"
    "  --music \"NAME;NAME\"  the music types of new businesses whose rows have none\n"
    "  -h, --help           show this text\n"
    "  --version            show the program's version\n"
    "  --                   end of the options\n"
    "\n"
    "Exit status:\n"
    "  0  the import is done (rejected rows, if any, are in FILE.rejected.csv)\n"
    "  1  a reference file is missing, or a data file cannot be read\n"
    "  2  the CSV file cannot be read or its columns cannot be mapped, its header\n"
    "     row is not separated by the separator given, or --type or --music\n"
    "     names no type; or the arguments are wrong\n"
    "  3  the database, its backup or the rejected rows cannot be written; the\n"
    "     database file is then as it was\n";

// The text is passed as an argument, not as the format, so a percent sign in a file name or a
// header is printed as it is.
void say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// Returns the status so that a parsing function can report and stop in one return statement.
int wrongArguments(const std::string& text) {
    say(text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    return kExitInput;
}

// The file of rejected rows beside the input: "list.csv" gives
// "list.rejected.csv".
std::string rejectedPath(const std::string& input) {
    const size_t slash = input.find_last_of('/');
    const size_t dot = input.find_last_of('.');
    // A dot counts only inside the last path component and not as its first character after a
    // slash. "a.b/list" has its dot before the slash and gives "a.b/list.rejected.csv";
    // "data/.list" is taken as a name without extension and gives "data/.list.rejected.csv".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? input.substr(0, dot) : input) + ".rejected.csv";
}

// Rows are told in the order of the vector. With 23 rejected rows, 20 are told and the last
// message reads "and 3 more rejected rows"; with exactly 20 there is no such message.
void tellRows(const std::string& file, const std::vector<TImportRow>& rows, const char* what) {
    for (size_t i = 0; i < rows.size() && i < kRowsTold; ++i)
        say(file + " line " + std::to_string(rows[i].line) + ": " + rows[i].reason);
    if (rows.size() > kRowsTold)
        say("and " + formatCount(static_cast<int64_t>(rows.size() - kRowsTold)) + " more " + what);
}

// What the command line asked for. An empty dir stands for the working directory; when -C is given
// more than once, the last one counts.
struct TArguments {
    std::string dir;
    std::string file;
    TImportOptions options;
};

// Negative so that it differs from every exit status, above all from kExitSuccess, which --help
// and --version return to end the run.
constexpr int kRun = -1;

// The separator as --separator gives it: the character, or "\\t" for a tab.
int setSeparator(TArguments& args, const std::string& text) {
    if (text == "," || text == ";" || text == "\t" || text == "\\t") {
        // The two characters backslash and t become a real tab; the other accepted texts are one
        // character long, so text[0] is the whole separator.
        args.options.separator = text == "\\t" ? '\t' : text[0];
        return kRun;
    }
    return wrongArguments("--separator needs ',', ';' or '\\t', not \"" + text + "\"");
}

// The options that take a value: "--name VALUE" or "--name=VALUE". Returns
// kRun, the exit status when the value is wrong, or 0 when a is none of them.
int valueOption(int argc, char** argv, int& i, TArguments& args) {
    const char* a = argv[i];
    for (const char* name : {"--separator", "--type", "--music"}) {
        const size_t length = std::strlen(name);
        // The name must end here or be followed by '='. "--types" therefore does not pass for
        // "--type" and ends up as an unknown option.
        if (std::strncmp(a, name, length) != 0 || (a[length] != '\0' && a[length] != '='))
            continue;
        std::string value;
        if (a[length] == '=') {
            // Skips the name and the '='; "--type=" gives an empty value and is not reported as
            // missing.
            value = a + length + 1;
        } else if (++i < argc) {
            // i is the caller's index, so moving it keeps the value from being read as the next
            // argument. The value is taken as it stands, even when it starts with a dash.
            value = argv[i];
        } else {
            return wrongArguments(std::string(name) + " needs a value");
        }
        // The first letter after the dashes tells the three names apart: s, t or m. Another name
        // added to the loop needs a letter of its own or a different test here.
        if (name[2] == 's')
            return setSeparator(args, value);
        (name[2] == 't' ? args.options.defaultType : args.options.defaultMusic) = value;
        return kRun;
    }
    // 0 can mean "not one of these" because the matches above return only kRun or kExitInput,
    // never kExitSuccess.
    return 0;
}

int addChoice(TArguments& args, const std::string& text) {
    // Splits at the last '=', so that a column header may contain one itself: "A=B=city" gives the
    // column "A=B" and the field "city". An empty column is refused, while an empty field is
    // passed on.
    const size_t eq = text.find_last_of('=');
    if (eq == std::string::npos || eq == 0)
        return wrongArguments("--map needs COLUMN=FIELD, not \"" + text + "\"");
    args.options.choices.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    return kRun;
}

// Reads the option at argv[i] (and its value, moving i past it). Returns
// kRun, or the exit status when the run ends here.
int parseOption(int argc, char** argv, int& i, TArguments& args) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
        std::fputs(kUsage, stdout);
        // Standard output may be buffered, so a failed write, such as to a full disk, may show
        // only when it is flushed.
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitWrite;
    }
    if (!std::strcmp(a, "--version")) {
        std::printf("%s %s\n", kProgram, TOURBOOK_VERSION);
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitWrite;
    }
    if (!std::strcmp(a, "-C") || !std::strcmp(a, "--map")) {
        // Both options need the next argument, and a[1] tells them apart: 'C' for -C, '-' for
        // --map.
        if (++i >= argc) {
            return wrongArguments(std::string(a) +
                                  (a[1] == 'C' ? " needs a directory" : " needs COLUMN=FIELD"));
        }
        if (a[1] == 'C') {
            args.dir = argv[i];
            return kRun;
        }
        return addChoice(args, argv[i]);
    }
    if (!std::strncmp(a, "--map=", 6))
        return addChoice(args, a + 6);
    if (const int status = valueOption(argc, argv, i, args); status != 0)
        return status;
    // The directory joined to the option, as in "-Cdata". A bare "-C" was handled above, so at
    // least one character follows here.
    if (!std::strncmp(a, "-C", 2)) {
        args.dir = a + 2;
    } else if (!std::strcmp(a, "--dry-run")) {
        args.options.dryRun = true;
    } else if (!std::strcmp(a, "--update")) {
        args.options.update = true;
    } else {
        return wrongArguments(std::string("unknown option ") + a);
    }
    return kRun;
}

int parseArguments(int argc, char** argv, TArguments& args) {
    bool options = true;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An argument is a file name when it follows "--", does not start with a dash, or is a
        // lone "-". After "--", even a second "--" is a file name.
        if (!(options && a[0] == '-' && a[1] != '\0')) {
            if (haveFile)
                return wrongArguments("give one CSV file");
            args.file = a;
            haveFile = true;
        } else if (!std::strcmp(a, "--")) {
            options = false;
        } else if (int status = parseOption(argc, argv, i, args); status != kRun) {
            return status;
        }
    }
    if (!haveFile)
        return wrongArguments("no CSV file given");
    return kRun;
}

} // namespace

int main(int argc, char** argv) {
    TConsoleHost console(kProgram);
    // console is declared first in main, so it outlives every call made below that may use the
    // host.
    setHost(&console);
    TArguments args;
    if (int status = parseArguments(argc, argv, args); status != kRun)
        return status;
    // The CSV file is named as given, before the data directory is taken.
    if (::access(args.file.c_str(), R_OK) != 0) {
        say("cannot open " + args.file + ": " + std::strerror(errno));
        return kExitInput;
    }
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
    TImportResult result;
    std::string text;
    // The limit is 512 * 2^20 bytes, or 512 MiB; the cast makes the shift happen in size_t.
    if (!readWholeFile(args.file.c_str(), size_t(512) << 20, text, &failure)) {
        say(failure.describe());
        return kExitInput;
    }
    // The rejected rows are written before the database, so that a failure
    // to write them leaves the database as it was.
    bool rejectedWritten = false;
    // Returning 1 lets the import go on; returning 0 stops it, with the reason in f. The hook
    // holds references to args and rejectedWritten, so it must not be called after main has
    // returned.
    args.options.beforeStore = [&](const TImportResult& checked, TFailure* f) {
        // Without rejected rows no file is written, and rejectedWritten stays false so that the
        // closing messages name no file.
        if (checked.rejectedRows.empty())
            return 1;
        const std::string path = rejectedPath(args.file);
        if (!writeRejectedRows(path, checked, f))
            return 0;
        rejectedWritten = true;
        return 1;
    };
    const int imported = importCsvText(text, args.options, result, &failure);
    // Input that cannot be understood ends with kExitInput before any rows are told. Other
    // failures go on, so that the user still sees the row messages before the run ends with
    // kExitWrite.
    if (!imported && failure.kind == TFailureKind::NotUnderstood) {
        say(args.file + ": " + failure.text());
        return kExitInput;
    }
    if (const std::string leftOut = result.leftOut(); !leftOut.empty())
        say(args.file + ": " + leftOut);
    tellRows(args.file, result.rejectedRows, "rejected rows");
    tellRows(args.file, result.duplicateRows, "duplicates");
    if (!imported) {
        say("the database was not changed: " + failure.describe());
        return kExitWrite;
    }
    // Rejected rows and duplicates do not change the status; a script has to read the summary to
    // learn of them.
    const int status = kExitSuccess;
    if (rejectedWritten)
        say("the rejected rows are in " + rejectedPath(args.file));
    if (args.options.dryRun)
        say("dry run: nothing was changed");
    std::printf("%s\n", result.summary().c_str());
    if (std::fflush(stdout) != 0) {
        say(std::string("could not write standard output: ") + std::strerror(errno));
        return kExitWrite;
    }
    return status;
}
