// Writing 1,000,000 records as an XLSX workbook, against writing the same
// records as CSV, measured in the same run, both to files in the scratch
// directory. Prints the ratio; exits 3 when the workbook takes more than
// five times the CSV.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "formats/csvexport.h"
#include "formats/xlsxexport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kRecords = 1000000;
constexpr double kTarget = 5.0;
constexpr int kRuns = 3;
constexpr int16_t kEveryGroup = 0x1F;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main() {
    const std::string dir = bench::databaseDirectory(kRecords);
    setDataDirectory(dir);
    check(loadReferenceTables() == 1, "loading the reference tables");
    check(readDatabase() == 1, "readDatabase");
    selectAll();
    const std::string csvPath = bench::scratchRoot() + "/records.csv";
    const std::string xlsxPath = bench::scratchRoot() + "/records.xlsx";
    std::vector<double> csvs, workbooks;
    for (int run = 0; run < kRuns; ++run) {
        auto start = bench::Clock::now();
        check(writeCsvFile(csvPath, kEveryGroup, true) == kRecords, "the CSV export");
        csvs.push_back(bench::seconds(bench::Clock::now() - start));
        start = bench::Clock::now();
        check(writeXlsxFile(xlsxPath, "Records", kEveryGroup) == kRecords, "the workbook export");
        workbooks.push_back(bench::seconds(bench::Clock::now() - start));
    }
    const double csv = bench::median(csvs), workbook = bench::median(workbooks);
    const double ratio = workbook / csv;
    std::printf("%ld records: CSV %.2f ms, XLSX %.2f ms, ratio %.2f, target %.1f %s\n", kRecords,
                csv * 1e3, workbook * 1e3, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
    freeAllRecords();
    return ratio <= kTarget ? 0 : 3;
}
