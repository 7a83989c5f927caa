// tourbook-export: runs a saved search from the command line and writes
// the export text, or the records as CSV or vCards, to standard output or
// to a file.
#include "base/atomicfile.h"
#include "base/consolehost.h"
#include "base/host.h"
#include "base/numbertext.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "formats/vcardexport.h"
#include "formats/xlsxexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "search/streamsearch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

const char* const kProgram = "tourbook-export";

// The exit statuses, as --help lists them.
enum : int {
    kExitSuccess = 0,
    kExitDataFiles = 1, // a reference table or the database cannot be read
    kExitSearch = 2,    // the search cannot be read, or the arguments are wrong
    kExitOutput = 3,    // standard output or the output file cannot be written
};

const char* const kUsage =
    "Usage: tourbook-export [-C DIR] [--] SEARCH.tbs\n"
    "       tourbook-export [-C DIR] -       (the search on standard input)\n"
    "       tourbook-export [-C DIR] --format csv|vcard [--output FILE] [--] SEARCH.tbs|-\n"
    "       tourbook-export [-C DIR] --format xlsx --output FILE.xlsx [--] SEARCH.tbs|-\n"
    "\n"
    "Runs a saved Tourbook search and writes the matching records to standard\n"
    "output, exactly as \"Open Saved Search\" puts them on the clipboard: the\n"
    "fields and delimiters saved with the search, one record per line end,\n"
    "converted from the Windows character set to UTF-8.\n"
    "\n"
    "With --format, the same records are written instead as CSV (RFC 4180: a\n"
    "header row, one column per field of the field groups the search includes,\n"
    "then the business type and the music types, CR LF line ends, UTF-8), as\n"
    "vCards 4.0, one card per record, or as an XLSX workbook (the CSV's columns\n"
    "on one sheet named after the search file, every cell text, so that ZIP\n"
    "codes keep their leading zeros); with --output, to FILE, which is replaced\n"
    "only once it is written whole. A workbook is written only with --output.\n"
    "\"tourbook-export: Wrote N records\" then goes to standard error.\n"
    "\n"
    "The reference tables (types.tbk, regions.tbk, states.tbk and, for searches\n"
    "saved under the NACA regions, naca_rgs.tbk and naca_sts.tbk) and the\n"
    "database data.tbk are read from DIR, or from the working directory.\n"
    "\"tourbook-export: Copied N records to clipboard\" goes to standard error\n"
    "once the records are written; every message there starts with the\n"
    "program's name.\n"
    "\n"
    "Options:\n"
    "  -C DIR     read the data files from DIR\n"
    "  --format FORMAT\n"
    "             write the records as csv, vcard or xlsx\n"
    "  --output FILE\n"
    "             write them to FILE instead of standard output (with --format)\n"
    "  -h, --help show this text\n"
    "  --version  show the program's version\n"
    "  --         end of the options: the next argument is the search file,\n"
    "             even when it starts with \"-\"\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a reference file is missing, or a data file cannot be read\n"
    "  2  the search file cannot be opened or read, or is larger than any\n"
    "     saved search; or the arguments are wrong (xlsx without --output)\n"
    "  3  standard output cannot be written (a full disk, a closed output), or\n"
    "     the file of --output cannot be written (its old content stays).\n"
    "     A pipe whose reader has gone ends the program with SIGPIPE, as it\n"
    "     ends other tools; where that signal is ignored, the status is 3.\n";

// One message on standard error, after the program's name.
void say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

int wrongArguments(const std::string& text) {
    say(text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    return kExitSearch;
}

// The folder in which the data files were looked for, as an absolute path.
std::string searchedFolder() {
    const std::string& dir = dataDirectory();
    if (char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr)) {
        std::string folder(real);
        std::free(real);
        return folder;
    }
    if (!dir.empty() && dir[0] == '/')
        return dir;
    char* cwd = ::getcwd(nullptr, 0);
    std::string folder = cwd ? std::string(cwd) + "/" + dir : dir;
    std::free(cwd);
    return folder;
}

// The message of a reference table that cannot be read. The program's own
// "Could not find ... file." names no folder, which a script run from
// anywhere needs: the folder searched is added to the sentence, and the
// system's reason when the file is there but cannot be opened.
std::string tableMessage(const TFailure& failure) {
    std::string text = failure.text();
    const std::string ending = " file.\nAborting.";
    if (failure.kind != TFailureKind::MissingFile || !text.ends_with(ending))
        return text;
    std::string where = " in " + searchedFolder();
    if (failure.error != 0 && failure.error != ENOENT)
        where += " (" + failure.reason() + ")";
    text.insert(text.size() - ending.size() + std::strlen(" file"), where);
    return text;
}

int outputFailed(int error) {
    say(std::string("could not write standard output: ") + std::strerror(error));
    return kExitOutput;
}

// Flushes and closes standard output; the first error of any write to it,
// 0 when everything arrived.
int finishOutput(const TConsoleHost& console) {
    if (console.outputError() != 0)
        return console.outputError();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!flushed)
        return errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(stdout) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// Ends a run whose text went to standard output with the status it earned,
// or with kExitOutput when the output did not arrive.
int finish(const TConsoleHost& console, int status) {
    const int error = finishOutput(console);
    return error != 0 ? outputFailed(error) : status;
}

// Result of parseArguments when the run goes on.
constexpr int kRun = -1;

// What the run writes: the export text, or the records in a file format.
enum class TFormat { Text, Csv, VCard, Xlsx };

struct TArguments {
    std::string dir;
    const char* searchFile = nullptr;
    TFormat format = TFormat::Text;
    const char* output = nullptr;
};

// The value of an option given as "--name VALUE" or "--name=VALUE"; null
// when a is not that option. i moves past a separate value.
const char* optionValue(const char* a, const char* name, int argc, char** argv, int& i,
                        bool& missing) {
    const size_t length = std::strlen(name);
    if (std::strncmp(a, name, length) != 0)
        return nullptr;
    if (a[length] == '=')
        return a + length + 1;
    if (a[length] != '\0')
        return nullptr;
    if (i + 1 >= argc) {
        missing = true;
        return nullptr;
    }
    return argv[++i];
}

int setFormat(const char* value, TArguments& args) {
    if (!std::strcmp(value, "csv")) {
        args.format = TFormat::Csv;
    } else if (!std::strcmp(value, "vcard")) {
        args.format = TFormat::VCard;
    } else if (!std::strcmp(value, "xlsx")) {
        args.format = TFormat::Xlsx;
    } else {
        return wrongArguments(std::string("unknown format ") + value + ": give csv, vcard or xlsx");
    }
    return kRun;
}

// Reads --format and --output, or an option whose name starts as theirs.
int parseFileOption(const char* a, int argc, char** argv, int& i, TArguments& args) {
    bool missing = false;
    if (const char* format = optionValue(a, "--format", argc, argv, i, missing))
        return setFormat(format, args);
    if (missing)
        return wrongArguments("--format needs csv, vcard or xlsx");
    const char* output = optionValue(a, "--output", argc, argv, i, missing);
    if (missing || (output && !*output))
        return wrongArguments("--output needs a file");
    if (!output)
        return wrongArguments(std::string("unknown option ") + a);
    args.output = output;
    return kRun;
}

// Whether the options read go together: kRun, or the exit status.
int checkArguments(const TArguments& args) {
    if (!args.searchFile)
        return wrongArguments("no search file given");
    if (args.output && args.format == TFormat::Text)
        return wrongArguments("--output needs --format");
    if (!args.output && args.format == TFormat::Xlsx) {
        return wrongArguments("--format xlsx needs --output: a workbook is not written to a "
                              "terminal or a pipe");
    }
    return kRun;
}

// Reads the options and the search file. Returns kRun, or the exit status
// when the run ends here (help, version, wrong arguments).
int parseArguments(int argc, char** argv, const TConsoleHost& console, TArguments& args) {
    std::string& dir = args.dir;
    const char*& searchFile = args.searchFile;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool option = options && a[0] == '-' && a[1] != '\0';
        if (!option) {
            if (searchFile)
                return wrongArguments("give one search file");
            searchFile = a;
        } else if (!std::strcmp(a, "--")) {
            options = false;
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(kUsage, stdout);
            return finish(console, kExitSuccess);
        } else if (!std::strcmp(a, "--version")) {
            std::printf("%s %s\n", kProgram, TOURBOOK_VERSION);
            return finish(console, kExitSuccess);
        } else if (!std::strncmp(a, "--format", 8) || !std::strncmp(a, "--output", 8)) {
            if (int status = parseFileOption(a, argc, argv, i, args); status != kRun)
                return status;
        } else if (!std::strcmp(a, "-C")) {
            if (++i >= argc)
                return wrongArguments("-C needs a directory");
            dir = argv[i];
        } else if (!std::strncmp(a, "-C", 2)) {
            dir = a + 2;
        } else {
            return wrongArguments(std::string("unknown option ") + a);
        }
    }
    return checkArguments(args);
}

// The records of the search as a workbook in the output file. Fills
// fileFailure when it could not be written.
struct TWorkbookExport {
    TWorkbookExport(const char* o, std::string sheet) : output(o), sheetName(std::move(sheet)) {}

    const char* output;
    std::string sheetName;
    TFailure fileFailure;
    bool fileFailed = false;

    int32_t operator()() {
        const int32_t count =
            writeXlsxFile(output, sheetName, searchParameters.includeFlags, &fileFailure);
        fileFailed = count < 0;
        return count < 0 ? 0 : count;
    }
};

// The text of a record as CSV, with the business and music types, or as a
// vCard, in the include flags of the search.
class TFormatWriter : public TRecordWriter {
  public:
    explicit TFormatWriter(TFormat format) : format_(format) {}

    std::string head() const override {
        return format_ == TFormat::Csv ? csvHeader(searchParameters.includeFlags, true)
                                       : std::string();
    }
    void append(const rec* r, std::string& out) const override {
        if (format_ == TFormat::Csv) {
            appendCsvRecord(out, r, searchParameters.includeFlags, true);
        } else {
            appendVCard(out, r, searchParameters.includeFlags);
        }
    }

  private:
    TFormat format_;
};

// The text into the file of --output, which is created at the first write
// and replaces the old file only once the text has arrived whole.
class TFileOutput : public TTextOutput {
  public:
    explicit TFileOutput(const char* path) : file_(path) {}

    bool write(const char* text, size_t length) override {
        if (!opened())
            return false;
        failed = !file_.write(text, length, &failure);
        return !failed;
    }
    bool finish() override {
        if (!opened())
            return false;
        failed = !file_.commit(&failure);
        return !failed;
    }

    TFailure failure;
    bool failed = false;

  private:
    bool opened() {
        if (!open_ && !failed) {
            open_ = true;
            failed = !file_.open(&failure);
        }
        return !failed;
    }

    TAtomicFile file_;
    bool open_ = false;
};

// The export text to standard output, as the console writes the
// clipboard: error holds the system's number of the first write or flush
// that failed.
class TStandardOutput : public TTextOutput {
  public:
    bool write(const char* text, size_t length) override {
        errno = 0;
        if (std::fwrite(text, 1, length, stdout) == length)
            return true;
        error = errno != 0 ? errno : EIO;
        return false;
    }
    bool finish() override {
        errno = 0;
        if (std::fflush(stdout) == 0)
            return true;
        error = errno != 0 ? errno : EIO;
        return false;
    }

    int error = 0;
};

// Ends a run that wrote the records in a file format: the failure of the
// output (file when it went to the file of --output, else standard
// output's first error), or the count.
int finishFileExport(const TConsoleHost& console, const TFailure* file, int writeError,
                     int32_t count) {
    if (file) {
        say(file->text());
        return kExitOutput;
    }
    const int error = writeError != 0 ? writeError : finishOutput(console);
    if (error != 0)
        return outputFailed(error);
    say("Wrote " + formatCount(count) + " records");
    return kExitSuccess;
}

// Runs the search of searchPath and writes its records as args ask; the
// exit status.
int runExport(const TConsoleHost& console, const TArguments& args, const char* searchPath,
              bool fromInput, TFailure& failure) {
    // The search is known before any record is read, so the database is
    // streamed through its first stages instead of loaded whole; only a
    // workbook is made of the records in memory.
    TWorkbookExport workbook(args.output, xlsxSheetName(fromInput ? "Records" : args.searchFile));
    const TFormatWriter writer(args.format);
    TStandardOutput text;
    TFileOutput file(args.output ? args.output : "");
    TTextOutput& output = args.output ? static_cast<TTextOutput&>(file) : text;
    int32_t copied = 0;
    if (args.format == TFormat::Text) {
        copied = streamSavedSearchText(searchPath, text, &failure);
    } else if (args.format == TFormat::Xlsx) {
        copied = streamSavedSearch(searchPath, &failure, [&workbook] { return workbook(); });
    } else {
        copied = streamSavedSearchRecords(searchPath, writer, output, &failure);
    }
    if (copied == kSearchDatabaseFailed) {
        std::fprintf(stderr, "tourbook-export: %s\n", failure.describe().c_str());
        return kExitDataFiles;
    }
    if (copied == kSearchTablesFailed) {
        // The tables of the other scheme, before the export or when going
        // back after it.
        say(tableMessage(failure));
        return text.error != 0 ? outputFailed(text.error) : finish(console, kExitDataFiles);
    }
    if (copied < 0) {
        if (fromInput)
            failure.path = "standard input";
        say(failure.text());
        return kExitSearch;
    }
    if (args.format == TFormat::Xlsx) {
        return finishFileExport(console, workbook.fileFailed ? &workbook.fileFailure : nullptr, 0,
                                copied);
    }
    if (args.format != TFormat::Text)
        return finishFileExport(console, file.failed ? &file.failure : nullptr, text.error, copied);
    // The count has been told only if every record was written; otherwise
    // the failure is told instead.
    if (text.error != 0)
        return outputFailed(text.error);
    return finish(console, kExitSuccess);
}

} // namespace

int main(int argc, char** argv) {
    TConsoleHost console(kProgram);
    setHost(&console);
    // A closed standard output is refused before anything is read: the
    // files opened meanwhile would take its number.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0)
        return outputFailed(errno);
    TArguments args;
    if (int status = parseArguments(argc, argv, console, args); status != kRun)
        return status;
    const std::string& dir = args.dir;
    const char* searchFile = args.searchFile;
    // "-" is the search on standard input, read as any file is, within the
    // same bound.
    const bool fromInput = !std::strcmp(searchFile, "-");
    const char* searchPath = fromInput ? "/dev/stdin" : searchFile;
    // The search file must be readable before anything is loaded.
    if (FILE* f = std::fopen(searchPath, "rb")) {
        std::fclose(f);
    } else if (fromInput) {
        say(std::string("cannot read the search from standard input: ") + std::strerror(errno));
        return kExitSearch;
    } else {
        say(std::string("cannot open search file ") + searchFile + ": " + std::strerror(errno));
        return kExitSearch;
    }
    setDataDirectory(dir);

    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        say(tableMessage(failure));
        return kExitDataFiles;
    }
    initializeSearchParameters();
    return runExport(console, args, searchPath, fromInput, failure);
}
