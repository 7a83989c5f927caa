// What the fuzz targets share: a data directory with the reference tables.
#include "fuzzsupport.h"

#include "datastore/datafiles.h"
#include "datastore/referencetables.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
// Empty until the first call of scratchDirectory, which takes that as the sign that no directory
// has been made yet.
std::string directory;

// Runs at exit, where an exception would end the process, so the error code overload is used and a
// failed removal is ignored.
void removeDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}
} // namespace

const std::string& scratchDirectory() {
    if (directory.empty()) {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        // mkdtemp writes the unique name over the six X's in place, hence a string of its own that
        // can be modified.
        std::string tmpl = base + "/tourbook-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        directory = tmpl;
        std::atexit(removeDirectory);
        setDataDirectory(directory);
    }
    return directory;
}

void writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::abort();
    }
    // Empty input may come with a null pointer; the file is still created, or cut to zero length,
    // by the open above.
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void writeFile(const std::string& path, const std::string& bytes) {
    writeFile(path, bytes.data(), bytes.size());
}

void installShippedTables() {
    const std::string& dir = scratchDirectory();
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"}) {
        std::ifstream in(std::string(TOURBOOK_DATA_DIR) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Inserting the stream buffer leaves the state of in alone, so !in tells of a failed open,
        // and the empty text of a read that gave nothing.
        if (!in || bytes.str().empty()) {
            std::fprintf(stderr, "cannot read %s/%s\n", TOURBOOK_DATA_DIR, name);
            std::abort();
        }
        writeFile(dir + "/" + name, bytes.str());
    }
    // scratchDirectory sets this only on its first call, so it is set again before the tables are
    // loaded.
    setDataDirectory(dir);
    TFailure failure;
    if (!loadReferenceTables(&failure)) {
        std::fprintf(stderr, "%s\n", failure.describe().c_str());
        std::abort();
    }
}
