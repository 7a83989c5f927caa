// gendata: makes a database of fictional businesses, the same bytes for the
// same seed and count. It made the shipped sample (data/data.tbk, with the
// default seed and count) and makes the large databases of the benchmarks.
#include "tools/gendata.h"
#include "datastore/record.h"

#include "base/numbertext.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Printed by --help and by usageError. The defaults 2000 and 1994 are written out here, so they
// must be changed together with the constants in gendata.h.
const char* const kUsage =
    "Usage: gendata [--seed N] [--count N] [-o DIR] [--tables DIR]\n"
    "\n"
    "Writes DIR/data.tbk (DIR defaults to the working directory) with COUNT\n"
    "fictional businesses (default 2000) made from SEED (default 1994). The\n"
    "same seed and count always give the same file.\n"
    "\n"
    "Business type and state numbers follow the reference tables: those of\n"
    "--tables DIR, else those in the output directory, else the shipped ones\n"
    "of the source tree's data/ folder. Reference files missing from the\n"
    "output directory are copied there, so that it is a complete data\n"
    "directory for tourbook and tourbook-export.\n"
    "\n"
    "  --seed N     seed of the generator\n"
    "  --count N    number of records\n"
    "  -o DIR       output directory (created when missing)\n"
    "  --tables DIR where the reference tables are read\n"
    "  --help       this text\n";

const char* const kReferenceFiles[] = {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk",
                                       "naca_sts.tbk"};

// The data/ folder beside this tool's source, where the shipped reference
// tables live.
std::string shippedDataDirectory() {
    // Two parent steps lead from tools/gendata.cpp to the source root. The path is the one the
    // compiler was given, so a relative one is resolved against the working directory at run time.
    return (fs::path(__FILE__).parent_path().parent_path() / "data").string();
}

bool hasTables(const std::string& dir) {
    // With an error code, exists returns false instead of throwing, so a directory that cannot be
    // examined counts as having no tables.
    std::error_code ec;
    return fs::exists(fs::path(dir) / "types.tbk", ec) &&
           fs::exists(fs::path(dir) / "states.tbk", ec);
}

bool parseNumber(const char* text, unsigned long long max, unsigned long long& value) {
    // The text is null when the option is the last argument. The minus is refused here because
    // strtoull would accept -1 and wrap it to the largest value.
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like an overflow.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    // The whole text must be digits up to its end: "12x" stops at the x and fails. A value equal
    // to max is accepted.
    return errno == 0 && *end == '\0' && value <= max;
}

// Status 2 marks a wrong command line; failures during the work return 1 from main.
[[noreturn]] void usageError(const char* what) {
    std::fprintf(stderr, "gendata: %s\n%s", what, kUsage);
    std::exit(2);
}

// The command line, with the defaults for what it leaves out.
struct TOptions {
    unsigned long long seed = gendata::kDefaultSeed;
    unsigned long long count = gendata::kDefaultCount;
    std::string out = ".";
    // Empty means no --tables was given, and main then chooses the directory.
    std::string tables;
};

// Reads the command line; a wrong argument ends the program with the usage,
// --help with the usage on standard output.
TOptions parseArguments(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Looks one argument ahead; each option that uses the value then skips it with its own
        // ++i.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--seed") {
            if (!parseNumber(value, UINT64_MAX, options.seed))
                usageError("--seed needs a number");
            ++i;
        } else if (arg == "--count") {
            if (!parseNumber(value, 100000000ULL, options.count))
                usageError("--count needs a number from 0 to 100000000");
            ++i;
        } else if (arg == "-o") {
            if (!value)
                usageError("-o needs a directory");
            options.out = value;
            ++i;
        } else if (arg == "--tables") {
            if (!value)
                usageError("--tables needs a directory");
            options.tables = value;
            ++i;
        } else {
            usageError(("unknown argument " + arg).c_str());
        }
    }
    return options;
}

// Copies the reference files that the output directory lacks from the
// tables' directory; false, with a message, when a copy fails.
bool copyReferenceFiles(const std::string& tables, const std::string& out) {
    std::error_code ec;
    for (const char* name : kReferenceFiles) {
        fs::path from = fs::path(tables) / name, to = fs::path(out) / name;
        // Files already in the output directory are kept, and one missing from the source is
        // skipped without an error. When both directories are the same, nothing is copied.
        if (fs::exists(to, ec) || !fs::exists(from, ec))
            continue;
        fs::copy_file(from, to, ec);
        if (ec) {
            std::fprintf(stderr, "gendata: cannot copy %s: %s\n", from.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const TOptions options = parseArguments(argc, argv);
    const std::string& out = options.out;
    std::error_code ec;
    // An existing directory is no error but makes the call return false, so the error code is
    // tested instead of the result.
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "gendata: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    std::string tables = options.tables;
    if (tables.empty())
        tables = hasTables(out) ? out : shippedDataDirectory();

    // The data directory is set twice: here to read the tables, and again before writing, so that
    // the database goes to the output directory.
    setDataDirectory(tables);
    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        std::fprintf(stderr, "gendata: %s\n", failure.describe().c_str());
        return 1;
    }

    // Must follow the loading of the tables, from which the generator builds its type and state
    // weights. The cast loses nothing, as parseArguments limits the count to 100000000.
    gendata::generateDatabase(options.seed, static_cast<long>(options.count));

    if (!copyReferenceFiles(tables, out))
        return 1;

    setDataDirectory(out);
    // Only a result of 1 counts as success.
    if (writeDatabase(&failure) != 1) {
        std::fprintf(stderr, "gendata: %s\n", failure.describe().c_str());
        return 1;
    }
    // Goes to standard error like the other messages; only --help writes to standard output.
    std::fprintf(stderr, "Wrote %s records to %s\n",
                 formatCount(static_cast<int64_t>(options.count)).c_str(),
                 dataFilePath(kDatabaseFileName).c_str());
    freeAllRecords();
    return 0;
}
