// tourbook-export: runs a saved search from the command line and writes
// the export text, or the records as CSV or vCards, to standard output or
// to a file, or as a workbook or as pages to print (labels, envelopes,
// letters, a list) in a PDF file.
#include "base/atomicfile.h"
#include "base/consolehost.h"
#include "base/host.h"
#include "base/numbertext.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "formats/labelcatalogue.h"
#include "formats/printlayout.h"
#include "formats/vcardexport.h"
#include "formats/xlsxexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "search/streamsearch.h"
#ifdef TOURBOOK_PRINT_PAGES
#include "platform/qt/printpages.h"
#endif

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    "       tourbook-export [-C DIR] --format labels --sheet NAME [--start N] [--contact]\n"
    "                       --output FILE.pdf [--] SEARCH.tbs|-\n"
    "       tourbook-export [-C DIR] --format envelopes [--envelope #10|DL|C5]\n"
    "                       [--return-address FILE] [--contact] --output FILE.pdf [--] "
    "SEARCH.tbs|-\n"
    "       tourbook-export [-C DIR] --format letters --template FILE --output FILE.pdf\n"
    "                       [--] SEARCH.tbs|-\n"
    "       tourbook-export [-C DIR] --format list --output FILE.pdf [--] SEARCH.tbs|-\n"
    "       tourbook-export --sheets\n"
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
    "The formats labels, envelopes, letters and list print the records to a PDF\n"
    "file (only with --output; its fonts embedded): mailing labels on a sheet of\n"
    "the catalogue (--sheets lists it: the built-in sheets and those of the\n"
    "system's glabels templates), one envelope a page, one letter a record from\n"
    "a template with the placeholders {name}, {contact}, {address1},\n"
    "{address2}, {city}, {state}, {zip}, {phone}, {fax}, {business type} and\n"
    "{date}, or a table of the field groups the search includes. No display is\n"
    "needed.\n"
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
    "             write the records as csv, vcard, xlsx, labels, envelopes,\n"
    "             letters or list\n"
    "  --output FILE\n"
    "             write them to FILE instead of standard output (with --format)\n"
    "  --sheet NAME\n"
    "             the label sheet, \"Brand Part\" or the part alone where it is\n"
    "             unique (\"Avery 5160\", \"L7160\")\n"
    "  --start N  the first label used on the first sheet, from 1\n"
    "  --contact  print the contact below the name (labels, envelopes)\n"
    "  --envelope SIZE\n"
    "             #10 (the default), DL or C5\n"
    "  --return-address FILE\n"
    "             the sender's lines (UTF-8), printed top left of each envelope\n"
    "  --template FILE\n"
    "             the letter with its placeholders (UTF-8)\n"
    "  --sheets   list the label sheets: name, labels a sheet, page size and\n"
    "             where each comes from\n"
    "  -h, --help show this text\n"
    "  --version  show the program's version\n"
    "  --         end of the options: the next argument is the search file,\n"
    "             even when it starts with \"-\"\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a reference file is missing, or a data file cannot be read\n"
    "  2  the search file cannot be opened or read, or is larger than any\n"
    "     saved search; or the arguments are wrong (xlsx or a PDF without\n"
    "     --output, an unknown sheet, an unknown placeholder in the template);\n"
    "     or the records cannot be printed (none was found, or one does not\n"
    "     fit its label or envelope even at 6 pt)\n"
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
enum class TFormat { Text, Csv, VCard, Xlsx, Labels, Envelopes, Letters, List };

bool printFormat(TFormat format) {
    return format == TFormat::Labels || format == TFormat::Envelopes ||
           format == TFormat::Letters || format == TFormat::List;
}

struct TArguments {
    std::string dir;
    const char* searchFile = nullptr;
    TFormat format = TFormat::Text;
    const char* formatName = nullptr;
    const char* output = nullptr;
    bool listSheets = false;
    const char* sheet = nullptr;
    const char* start = nullptr;
    bool contact = false;
    const char* envelope = nullptr;
    const char* returnAddress = nullptr;
    const char* letterTemplate = nullptr;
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
    } else if (!std::strcmp(value, "labels")) {
        args.format = TFormat::Labels;
    } else if (!std::strcmp(value, "envelopes")) {
        args.format = TFormat::Envelopes;
    } else if (!std::strcmp(value, "letters")) {
        args.format = TFormat::Letters;
    } else if (!std::strcmp(value, "list")) {
        args.format = TFormat::List;
    } else {
        // Scripts match this message as it is; --help lists every format.
        return wrongArguments(std::string("unknown format ") + value + ": give csv, vcard or xlsx");
    }
    args.formatName = value;
    return kRun;
}

// Reads --format and --output, or an option whose name starts as theirs.
int parseFileOption(const char* a, int argc, char** argv, int& i, TArguments& args) {
    bool missing = false;
    if (const char* format = optionValue(a, "--format", argc, argv, i, missing))
        return setFormat(format, args);
    if (missing) {
        return wrongArguments(
            "--format needs csv, vcard, xlsx, labels, envelopes, letters or list");
    }
    const char* output = optionValue(a, "--output", argc, argv, i, missing);
    if (missing || (output && !*output))
        return wrongArguments("--output needs a file");
    if (!output)
        return wrongArguments(std::string("unknown option ") + a);
    args.output = output;
    return kRun;
}

// Reads an option of the printed formats that takes a value; false when a
// is none of them.
bool parsePrintOption(const char* a, int argc, char** argv, int& i, TArguments& args, int& status) {
    struct TValueOption {
        const char* name;
        const char** value;
        const char* needs;
    };
    if (!std::strcmp(a, "--sheets") || !std::strcmp(a, "--contact")) {
        (a[2] == 's' ? args.listSheets : args.contact) = true;
        status = kRun;
        return true;
    }
    const TValueOption options[] = {
        {"--sheet", &args.sheet, "a sheet's name"},
        {"--start", &args.start, "a label's number"},
        {"--envelope", &args.envelope, "#10, DL or C5"},
        {"--return-address", &args.returnAddress, "a file"},
        {"--template", &args.letterTemplate, "a file"},
    };
    for (const TValueOption& option : options) {
        bool missing = false;
        const char* value = optionValue(a, option.name, argc, argv, i, missing);
        if (missing || (value && !*value)) {
            status = wrongArguments(std::string(option.name) + " needs " + option.needs);
            return true;
        }
        if (value) {
            *option.value = value;
            status = kRun;
            return true;
        }
    }
    return false;
}

// Reads an option of a long name other than --help and --version.
int parseLongOption(const char* a, int argc, char** argv, int& i, TArguments& args) {
    if (int status = kRun; parsePrintOption(a, argc, argv, i, args, status))
        return status;
    if (!std::strncmp(a, "--format", 8) || !std::strncmp(a, "--output", 8))
        return parseFileOption(a, argc, argv, i, args);
    return wrongArguments(std::string("unknown option ") + a);
}

// The options of the printed formats that do not go with the format given.
int checkPrintArguments(const TArguments& args) {
    const bool labels = args.format == TFormat::Labels;
    const bool envelopes = args.format == TFormat::Envelopes;
    if ((args.sheet || args.start) && !labels) {
        return wrongArguments(std::string(args.sheet ? "--sheet" : "--start") +
                              " needs --format labels");
    }
    if (args.contact && !labels && !envelopes)
        return wrongArguments("--contact needs --format labels or envelopes");
    if ((args.envelope || args.returnAddress) && !envelopes) {
        return wrongArguments(std::string(args.envelope ? "--envelope" : "--return-address") +
                              " needs --format envelopes");
    }
    if (args.letterTemplate && args.format != TFormat::Letters)
        return wrongArguments("--template needs --format letters");
    if (!printFormat(args.format))
        return kRun;
    if (!args.output) {
        return wrongArguments(std::string("--format ") + args.formatName +
                              " needs --output: a PDF is not written to a terminal or a pipe");
    }
    if (labels && !args.sheet)
        return wrongArguments("--format labels needs --sheet (--sheets lists them)");
    if (args.format == TFormat::Letters && !args.letterTemplate)
        return wrongArguments("--format letters needs --template");
    return kRun;
}

// Whether the options read go together: kRun, or the exit status.
int checkArguments(const TArguments& args) {
    if (args.listSheets) {
        if (args.searchFile || args.format != TFormat::Text || args.output)
            return wrongArguments("--sheets takes no search file and no other option");
        return kRun;
    }
    if (!args.searchFile)
        return wrongArguments("no search file given");
    if (int status = checkPrintArguments(args); status != kRun)
        return status;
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
            // The text is longer than the output's buffer: a write that
            // fails on the way is told with its own reason.
            errno = 0;
            if (std::fputs(kUsage, stdout) == EOF)
                return outputFailed(errno != 0 ? errno : EIO);
            return finish(console, kExitSuccess);
        } else if (!std::strcmp(a, "--version")) {
            std::printf("%s %s\n", kProgram, TOURBOOK_VERSION);
            return finish(console, kExitSuccess);
        } else if (!std::strncmp(a, "--", 2)) {
            if (int status = parseLongOption(a, argc, argv, i, args); status != kRun)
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

// The date as the locale writes it.
std::string localeDate(std::time_t when) {
    std::setlocale(LC_TIME, "");
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[100];
    const size_t length = std::strftime(text, sizeof text, "%x", &local);
    return std::string(text, length);
}

// Lists the label catalogue, one sheet a line: name, labels a sheet, the
// paper and its size, where the sheet comes from; tab-separated.
int listSheets(const TConsoleHost& console) {
    for (const TLabelSheet& sheet : labelCatalogue()) {
        std::printf("%s\t%d\t%s %.0f x %.0f mm\t%s\n", sheet.name().c_str(), sheet.labelsPerSheet(),
                    sheet.paper.c_str(), sheet.pageWidth * 25.4 / 72, sheet.pageHeight * 25.4 / 72,
                    sheet.source.c_str());
    }
    return finish(console, kExitSuccess);
}

// The records of the search printed to the PDF file: the options are read
// and checked before the search runs, the pages are laid out and written
// while its records are selected.
struct TPrintJob {
    TFormat format = TFormat::Labels;
    std::string output;
    TLabelOptions labels;
    TEnvelopeOptions envelopes;
    TLetterOptions letters;
    TListOptions list;
    std::unique_ptr<TPagePainter> measure;
    TFailure failure;
    bool layoutFailed = false;
    bool fileFailed = false;

    int32_t operator()();

    // Ends the run: what failed, or the count.
    int finish(int32_t count) const {
        if (layoutFailed || fileFailed) {
            say(failure.text());
            return layoutFailed ? kExitSearch : kExitOutput;
        }
        say("Wrote " + formatCount(count) + " records");
        return kExitSuccess;
    }
};

// Reads the file an option names (UTF-8 text) into text; false after
// telling why it cannot.
bool readOptionFile(const char* option, const char* path, std::string& text) {
    TFailure failure;
    if (readWholeFile(path, size_t{1} << 20, text, &failure))
        return true;
    say(std::string("cannot read the file of ") + option + " " + path + ": " + failure.reason());
    return false;
}

// The sheet and the first label of --sheet and --start.
int prepareLabels(const TArguments& args, TLabelOptions& labels) {
    TFailure failure;
    const TLabelSheet* sheet = findLabelSheet(labelCatalogue(), args.sheet, &failure);
    if (!sheet)
        return wrongArguments(failure.text());
    labels.sheet = *sheet;
    labels.includeContact = args.contact;
    if (args.start) {
        char* end = nullptr;
        const long start = std::strtol(args.start, &end, 10);
        if (*end != '\0' || start < 1 || start > sheet->labelsPerSheet()) {
            return wrongArguments(std::string("--start needs a label from 1 to ") +
                                  std::to_string(sheet->labelsPerSheet()) + " of " + sheet->name() +
                                  ", not " + args.start);
        }
        labels.firstLabel = static_cast<int>(start);
    }
    return kRun;
}

// The envelope of --envelope and the sender of --return-address.
int prepareEnvelopes(const TArguments& args, TEnvelopeOptions& envelopes) {
    if (args.envelope)
        envelopes.envelope = args.envelope;
    bool known = false;
    for (const TEnvelopeSize& size : envelopeSizes())
        known = known || envelopes.envelope == size.name;
    if (!known)
        return wrongArguments("unknown envelope " + envelopes.envelope + ": give #10, DL or C5");
    if (args.returnAddress &&
        !readOptionFile("--return-address", args.returnAddress, envelopes.returnAddress)) {
        return kExitSearch;
    }
    envelopes.includeContact = args.contact;
    return kRun;
}

// Fills job from the arguments: kRun, or the exit status when they are
// wrong (an unknown sheet or envelope, a file that cannot be read, an
// unknown placeholder).
int preparePrintJob(const TArguments& args, const char* searchPath, bool fromInput,
                    TPrintJob& job) {
    job.format = args.format;
    job.output = args.output;
    if (args.format == TFormat::Labels) {
        if (int status = prepareLabels(args, job.labels); status != kRun)
            return status;
    } else if (args.format == TFormat::Envelopes) {
        if (int status = prepareEnvelopes(args, job.envelopes); status != kRun)
            return status;
    } else if (args.format == TFormat::Letters) {
        if (!readOptionFile("--template", args.letterTemplate, job.letters.templateText))
            return kExitSearch;
        const std::string unknown = unknownLetterPlaceholder(job.letters.templateText);
        if (!unknown.empty())
            return wrongArguments("the letter template has an unknown placeholder " + unknown);
        job.letters.dateText = localeDate(std::time(nullptr));
    } else {
        // The search's date: when its file was saved; a search read from
        // standard input is today's.
        struct stat info {};
        const bool dated = !fromInput && ::stat(searchPath, &info) == 0;
        job.list.dateText = localeDate(dated ? info.st_mtime : std::time(nullptr));
    }
#ifdef TOURBOOK_PRINT_PAGES
    job.measure = makeMeasuringPainter();
    return kRun;
#else
    return wrongArguments("this tourbook-export was built without printing");
#endif
}

int32_t TPrintJob::operator()() {
    const std::vector<TPrintRecord> records = selectedPrintRecords();
    std::unique_ptr<TPrintLayout> layout;
    if (format == TFormat::Labels) {
        layout = makeLabelLayout(records, labels, *measure, &failure);
    } else if (format == TFormat::Envelopes) {
        layout = makeEnvelopeLayout(records, envelopes, *measure, &failure);
    } else if (format == TFormat::Letters) {
        layout = makeLetterLayout(records, letters, *measure, &failure);
    } else {
        list.includeFlags = searchParameters.includeFlags;
        layout = makeListLayout(records, list, *measure, &failure);
    }
    if (!layout) {
        layoutFailed = true;
        return 0;
    }
#ifdef TOURBOOK_PRINT_PAGES
    fileFailed = !writePdf(*layout, output, &failure);
#endif
    return static_cast<int32_t>(records.size());
}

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
              bool fromInput, TPrintJob& printJob, TFailure& failure) {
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
    } else if (printFormat(args.format)) {
        copied = streamSavedSearch(searchPath, &failure, [&printJob] { return printJob(); });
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
    if (printFormat(args.format))
        return printJob.finish(copied);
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
    if (args.listSheets)
        return listSheets(console);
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
    TPrintJob printJob;
    if (printFormat(args.format)) {
        if (int status = preparePrintJob(args, searchPath, fromInput, printJob); status != kRun)
            return status;
    }
    setDataDirectory(dir);

    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        say(tableMessage(failure));
        return kExitDataFiles;
    }
    initializeSearchParameters();
    return runExport(console, args, searchPath, fromInput, printJob, failure);
}
