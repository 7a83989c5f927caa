// Importing 100,000 CSV rows into a generated database of 1,000,000
// records, against readDatabase of those records plus writeDatabase of the
// result, measured in the same run. Prints the ratio; exits 3 when the
// import takes more than twice the baseline.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "formats/csvimport.h"
#include "tools/gendata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 1000000;
constexpr long kRows = 100000;
constexpr double kTarget = 2.0;
constexpr int kRuns = 5;

} // namespace

using bench::check;

int main() {
    const std::string source = bench::databaseDirectory(kRecords);
    // A directory of its own, so that the import may replace its file.
    const std::string dir = bench::scratchRoot() + "/import";
    fs::create_directories(dir);
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk", "data.tbk"})
        fs::copy_file(source + "/" + name, dir + "/" + name, fs::copy_options::overwrite_existing);
    setDataDirectory(dir);
    check(loadReferenceTables() == 1, "loading the reference tables");

    // The rows: businesses of another seed, every field and the types.
    gendata::generateDatabase(gendata::kDefaultSeed + 1, kRows);
    const std::string csv = buildCsvText(0x1F, true);
    freeAllRecords();
    std::printf("%ld rows, %zu bytes of CSV, into %ld records\n", kRows, csv.size(), kRecords);

    std::vector<double> imports, baselines;
    TImportResult result;
    for (int run = 0; run < kRuns; ++run) {
        fs::copy_file(source + "/data.tbk", dir + "/data.tbk",
                      fs::copy_options::overwrite_existing);
        auto start = bench::Clock::now();
        check(readDatabase() == 1, "readDatabase");
        const double read = bench::seconds(bench::Clock::now() - start);

        TFailure failure;
        start = bench::Clock::now();
        check(importCsvText(csv, {}, result, &failure) == 1, "the import");
        imports.push_back(bench::seconds(bench::Clock::now() - start));

        start = bench::Clock::now();
        check(writeDatabase() == 1, "writeDatabase");
        baselines.push_back(read + bench::seconds(bench::Clock::now() - start));
    }
    const double import = bench::median(imports), baseline = bench::median(baselines);
    const double ratio = import / baseline;
    std::printf("%s\n", result.summary().c_str());
    std::printf(
        "import %.2f ms, readDatabase + writeDatabase %.2f ms, ratio %.3f, target %.1f %s\n",
        import * 1e3, baseline * 1e3, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
    freeAllRecords();
    return ratio <= kTarget ? 0 : 3;
}
