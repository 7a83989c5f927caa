// tourbook-export: runs a saved search from the command line and writes
// the export text to standard output.
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "base/consolehost.h"
#include "base/host.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: tourbook-export [-C DIR] SEARCH.tbs\n"
    "\n"
    "Runs a saved Tourbook search and writes the matching records to standard\n"
    "output, exactly as \"Open Saved Search\" puts them on the clipboard: the\n"
    "fields and delimiters saved with the search, one record per line end,\n"
    "converted from the Windows character set to UTF-8.\n"
    "\n"
    "The reference tables (types.tbk, regions.tbk, states.tbk and, for searches\n"
    "saved under the NACA regions, naca_rgs.tbk and naca_sts.tbk) and the\n"
    "database data.tbk are read from DIR, or from the working directory.\n"
    "\"Copied N records to clipboard\" goes to standard error.\n"
    "\n"
    "Options:\n"
    "  -C DIR     read the data files from DIR\n"
    "  -h, --help show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when a reference file is missing, 2 when the\n"
    "search file cannot be opened or the arguments are wrong.\n";

} // namespace

int main(int argc, char** argv) {
    std::string dir;
    const char* searchFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(a, "-C")) {
            if (++i >= argc) {
                std::fputs("tourbook-export: -C needs a directory\n", stderr);
                return 2;
            }
            dir = argv[i];
        } else if (!std::strncmp(a, "-C", 2)) {
            dir = a + 2;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "tourbook-export: unknown option %s\n%s", a, kUsage);
            return 2;
        } else if (searchFile) {
            std::fputs("tourbook-export: give one search file\n", stderr);
            return 2;
        } else {
            searchFile = a;
        }
    }
    if (!searchFile) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The search file must be readable before anything is loaded.
    if (FILE* f = std::fopen(searchFile, "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "tourbook-export: cannot open search file %s: %s\n", searchFile,
                     std::strerror(errno));
        return 2;
    }
    setDataDirectory(dir);

    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        messageBox(failure.text().c_str(), TMessageStyle::ExclamationOk);
        return 1;
    }
    if (!readDatabase(&failure)) {
        std::fprintf(stderr, "tourbook-export: %s\n", failure.describe().c_str());
        return 1;
    }
    initializeSearchParameters();
    const int32_t copied = loadSearchParameters(searchFile, &failure);
    if (copied == kSearchTablesFailed) {
        messageBox(failure.text().c_str(), TMessageStyle::ExclamationOk);
        return 1;
    }
    if (copied < 0) {
        std::fprintf(stderr, "tourbook-export: cannot read search file %s\n", searchFile);
        return 2;
    }
    return 0;
}
