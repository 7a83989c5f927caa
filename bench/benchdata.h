// What the benchmarks share: a scratch directory, generated databases made
// once per size, the small statistics of the timings, and the load of a
// database that the panels' timings are measured against.
#pragma once

#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "tools/gendata.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Ends the benchmark when a step it measures failed.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A scratch directory in memory where the system offers one, so that the
// flush to disk of a save costs the same for the database and its
// baseline, and what is measured is the work of the program.
inline std::string scratchRoot() {
    namespace fs = std::filesystem;
    // Never destroyed, so that the removal at exit still has the name.
    static const std::string& root = *new std::string([] {
        std::string base =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm" : fs::temp_directory_path().string();
        std::string tmpl = base + "/tourbook-bench-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
        return tmpl;
    }());
    return root;
}

// The data directory of a generated database of count records with the
// shipped reference tables, made once; it becomes the data directory and
// its reference tables stay loaded. The records are not left in memory.
inline std::string databaseDirectory(long count) {
    namespace fs = std::filesystem;
    std::string dir = scratchRoot() + "/" + std::to_string(count);
    if (!fs::exists(dir + "/data.tbk")) {
        fs::create_directories(dir);
        for (const char* name :
             {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
            fs::copy_file(std::string(TOURBOOK_DATA_DIR) + "/" + name, dir + "/" + name);
        setDataDirectory(dir);
        if (!loadReferenceTables()) {
            std::fprintf(stderr, "cannot read the reference tables of %s\n", dir.c_str());
            std::exit(1);
        }
        gendata::generateDatabase(gendata::kDefaultSeed, count);
        TFailure failure;
        if (writeDatabase(&failure) != 1) {
            std::fprintf(stderr, "%s\n", failure.describe().c_str());
            std::exit(1);
        }
        freeAllRecords();
    }
    setDataDirectory(dir);
    return dir;
}

// readDatabase of a generated database of count records, median of five
// loads, measured once per count; later calls load the records once more.
// The records stay loaded as readDatabase leaves them.
inline double loadBaseline(long count) {
    static std::map<long, double> measured;
    databaseDirectory(count);
    std::vector<double> times;
    for (int run = 0; run < (measured.count(count) ? 1 : 5); ++run) {
        auto start = Clock::now();
        readDatabase();
        times.push_back(seconds(Clock::now() - start));
    }
    if (!measured.count(count))
        measured[count] = median(times);
    return measured[count];
}

} // namespace bench
