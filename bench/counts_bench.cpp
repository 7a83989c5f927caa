// The counts of every search panel on a generated database of 1,000,000
// records, each against readDatabase of the same records measured in the
// same run. Prints the ratios; exits 3 when a panel's counts take more
// than a fifth of the load.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "search/recordcounts.h"
#include "search/searchparameters.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr long kRecords = 1000000;
constexpr double kTarget = 0.2;
constexpr int kRuns = 7;

double timed(const std::function<void()>& body) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = bench::Clock::now();
        body();
        times.push_back(bench::seconds(bench::Clock::now() - start));
    }
    return bench::median(times);
}

int64_t sink = 0;

} // namespace

int main() {
    bench::databaseDirectory(kRecords);
    const double load = timed([] {
        if (!readDatabase())
            std::abort();
    });
    std::printf("readDatabase of %ld records: %.2f ms\n\n", kRecords, load * 1e3);
    struct TPanel {
        const char* name;
        std::function<void()> count;
    };
    const TPanel panels[] = {
        {"business types", [] { sink += countByBusinessType().total; }},
        {"music types", [] { sink += countByMusicType().of(1); }},
        {"regions", [] { sink += countByRegion().of(2); }},
        {"states", [] { sink += countByState().of(3); }},
        {"cities", [] { sink += static_cast<int64_t>(countByCity().distinct()); }},
        {"names", [] { sink += static_cast<int64_t>(countByName().distinct()); }},
    };
    int missed = 0;
    std::printf("%-16s %10s %8s  %s\n", "counts of", "ms", "ratio", "target");
    for (const TPanel& panel : panels) {
        // Every record selected: the largest chain a panel can be shown on.
        selectAll();
        const double t = timed(panel.count);
        const double ratio = t / load;
        const bool met = ratio <= kTarget;
        missed += !met;
        std::printf("%-16s %10.2f %8.3f  %.1f %s\n", panel.name, t * 1e3, ratio, kTarget,
                    met ? "met" : "MISSED");
    }
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    freeAllRecords();
    return missed ? 3 : 0;
}
