// Benchmarks of the core on generated databases of 100,000 and 1,000,000
// records: loading, each filter, applying a saved search, the export and
// saving. Each reports its time against a baseline measured in the same
// run on the same file: reading its bytes and counting its lines (for
// loading, and as a yardstick for the passes over the records), and
// writing its bytes the way the database is saved (for saving). A table
// of the ratios and their targets follows the benchmark output.
#include "base/host.h"
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "formats/htmlexport.h"
#include "search/clipboardexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "tools/gendata.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::databaseDirectory;
using bench::median;
using bench::seconds;

// BM_filterByName divides by a twentieth of the size, so a size must be at least 20.
const long kSizes[] = {100000, 1000000};

// The export goes nowhere: the benchmarks measure the core, not a clipboard.
class TDiscardingHost : public THost {
  public:
    void alertSound(TSound) override {}
    // Answers at once, so that no message can hold up a run.
    int messageBox(const char*, const char*, TMessageStyle) override { return IDOK; }
    void setClipboardText(const char*, size_t length) override { benchmark::DoNotOptimize(length); }
    // The table is built as the program's clipboard would have it.
    bool takesClipboardTable() const override { return true; }
    void setClipboardTable(const char*, size_t length, const char*, size_t htmlLength) override {
        // Marks the length as used, so that the compiler cannot drop the work that led to it.
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(htmlLength);
    }
    [[noreturn]] void exitProgram(int status) override {
        std::fprintf(stderr, "the program was ended with status %d\n", status);
        std::exit(status);
    }
    int showWaitCursor() override { return 0; }
    void restoreCursor(int) override {}
};

// Lives as long as the program, because main hands its address to setHost.
TDiscardingHost discardingHost;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size of the database in memory; -1 matches no size, so the first use loads.
long loadedCount = -1;

// Makes the database of count records the one in memory, every record
// selected.
void useDatabase(long count) {
    // The library may call a benchmark function several times while it settles the number of
    // iterations; only a change of size pays for a load. Making a new database empties the memory
    // without resetting loadedCount, so a caller that asks for baselines(count) first must go on
    // to load that same count.
    if (loadedCount != count) {
        setDataDirectory(databaseDirectory(count));
        readDatabase();
        loadedCount = count;
    }
    // Done even when nothing was loaded, since an earlier benchmark may have left only part of the
    // records selected.
    selectAll();
}

// Reads the file's bytes in large blocks and counts its lines.
double baselineRead(const std::string& path) {
    std::vector<double> times;
    std::vector<char> block(size_t(1) << 20);
    // The median of five runs is the third fastest, so one slow first read from a cold cache does
    // not set the baseline.
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        int fd = ::open(path.c_str(), O_RDONLY);
        size_t lines = 0;
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            // Each step resumes just behind the line feed found; when that was the last byte of
            // the block, memchr gets length 0 and ends the loop.
            for (const char *p = block.data(), *end = p + got;
                 (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
                ++lines;
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
        times.push_back(seconds(Clock::now() - start));
    }
    return median(times);
}

// Writes the same bytes the way the database is saved: a temporary file
// beside it, flushed to disk, renamed over the old one.
double baselineWrite(const std::string& dir, const std::string& bytes) {
    std::vector<double> times;
    const std::string tmp = dir + "/baseline.tmp", target = dir + "/baseline.tbk";
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // At most 1 MiB per call; a short write goes on from done.
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n =
                ::write(fd, bytes.data() + done, std::min(bytes.size() - done, size_t(1) << 20));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), target.c_str());
        // The time covers the flush and the rename too, as the time of a save does.
        times.push_back(seconds(Clock::now() - start));
    }
    ::unlink(target.c_str());
    return median(times);
}

struct TBaselines {
    double read = 0;
    double write = 0;
};

// Measures on the first request for a size and answers later ones from the map, so that repeated
// calls compare against the same numbers. The reference stays valid when other sizes are added, as
// map entries do not move.
const TBaselines& baselines(long count) {
    static std::map<long, TBaselines> measured;
    TBaselines& b = measured[count];
    // A read time of 0 marks an entry the map has just made.
    if (b.read == 0) {
        std::string dir = databaseDirectory(count);
        b.read = baselineRead(dir + "/data.tbk");
        // The file is read into memory before baselineWrite starts its clock, so only writing is
        // timed.
        b.write = baselineWrite(dir, readFile(dir + "/data.tbk"));
    }
    return b;
}

// One row of the final table: the median time and what it is held against, both in seconds.
// baselineName is kept as a pointer, so it must outlive the run; the callers pass literals.
struct TRatio {
    double seconds;
    double baseline;
    const char* baselineName;
    double target; // 0: none
};
// Keyed by name and size, such as "readDatabase/100000", which also sorts the table by name.
std::map<std::string, TRatio> ratios;

// Times body once per iteration (setup is not timed) and reports the
// median against the baseline as counters.
template <class Setup, class Body>
void measure(benchmark::State& state, const std::string& name, double baseline,
             const char* baselineName, double target, Setup setup, Body body) {
    std::vector<double> times;
    for (auto _ : state) {
        // Runs inside the library's loop but before the clock starts; only the time given to
        // SetIterationTime counts, which relies on UseManualTime in sizes.
        setup();
        auto start = Clock::now();
        body();
        double t = seconds(Clock::now() - start);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    double m = median(times);
    state.counters["baseline_ms"] = baseline * 1e3;
    // A median of 30 ms over a baseline of 15 ms gives 2.
    state.counters["ratio"] = m / baseline;
    if (target > 0)
        state.counters["target"] = target;
    state.counters["records"] = static_cast<double>(state.range(0));
    // A later run of the same name and size replaces the earlier row, so the table shows the last
    // one.
    ratios[name + "/" + std::to_string(state.range(0))] = {m, baseline, baselineName, target};
}

// For bodies that need nothing put back between iterations.
void noSetup() {}

// --- Loading and saving -------------------------------------------------------------

// The load against one thread reading the file: at most 1.5 times it
// where the loader has its eight threads, at most twice on fewer CPUs.
double loadTarget() {
    return parserThreads() >= 8 ? 1.5 : 2.0;
}

void BM_readDatabase(benchmark::State& state) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    setDataDirectory(databaseDirectory(count));
    measure(state, "readDatabase", b.read, "read", loadTarget(), noSetup, [] { readDatabase(); });
    loadedCount = count;
}

void BM_writeDatabase(benchmark::State& state) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    useDatabase(count);
    measure(state, "writeDatabase", b.write, "write", 3.0, noSetup, [] {
        // A save that fails would give a meaningless time, so the run stops.
        if (writeDatabase() != 1)
            std::abort();
    });
}

// --- Filters ----------------------------------------------------------------------------

n* makeList(const std::vector<std::string>& values) {
    n* head = nullptr;
    n* tail = nullptr;
    // The returned tail goes into the next call, which keeps the values in their order. No values
    // give nullptr; the caller releases the list with freeNameList.
    for (const std::string& v : values)
        tail = appendNode(&head, tail, v.c_str());
    return head;
}

// Shared frame of the filter benchmarks. selectAll runs untimed before each call of f, so every
// iteration filters the full database and not what the previous one left. A target of 0 means the
// ratio is shown but not judged.
template <class Filter> void filterBenchmark(benchmark::State& state, const char* name, Filter f) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    useDatabase(count);
    int32_t left = 0;
    measure(state, name, b.read, "read", 0, selectAll, [&] { left = f(); });
    // The count of the last iteration, which shows that the filter selected something plausible
    // and not just how fast it was.
    state.counters["selected"] = left;
}

void BM_filterByType(benchmark::State& state) {
    int16_t table[kMaxBusinessTypes] = {};
    table[getBusinessTypeID("Club")] = table[getBusinessTypeID("Radio Station")] = 1;
    filterBenchmark(state, "filterByType", [&] { return filterByType(table); });
}

void BM_filterByMusicType(benchmark::State& state) {
    filterBenchmark(state, "filterByMusicType",
                    [] { return filterByMusicType(gendata::kAltRock | gendata::kPunk); });
}

void BM_filterByRegion(benchmark::State& state) {
    int16_t table[kMaxRegions] = {};
    table[2] = table[3] = 1;
    filterBenchmark(state, "filterByRegion", [&] { return filterByRegion(table); });
}

void BM_filterByState(benchmark::State& state) {
    int16_t table[kNumStates] = {};
    for (const char* s : {"GA", "IL", "NC", "TN", "TX", "WA"})
        table[getStateIDAbbr(s)] = 1;
    filterBenchmark(state, "filterByState", [&] { return filterByState(table); });
}

void BM_filterByCity(benchmark::State& state) {
    n* list = makeList({"Nashville", "Austin", "Chicago", "Seattle", "Athens", "Denver",
                        "Minneapolis", "SPRINGFIELD", "Portland", "New Orleans"});
    filterBenchmark(state, "filterByCity", [&] { return filterByCity(list); });
    // Freed only after the benchmark, because every iteration reads the list.
    freeNameList(list);
}

void BM_filterByName(benchmark::State& state) {
    // Comes before filterBenchmark because the names are taken from the records in memory.
    useDatabase(state.range(0));
    // Twenty names spread over the database, as a user picks them.
    std::vector<std::string> names;
    // For 100,000 records step is 5,000, so records 0, 5,000 and so on up to 95,000 give twenty
    // names.
    long i = 0, step = state.range(0) / 20;
    for (const rec* r = recordList; r; r = r->next, ++i) {
        if (i % step == 0)
            names.push_back(r->name);
    }
    n* list = makeList(names);
    filterBenchmark(state, "filterByName", [&] { return filterByName(list); });
    freeNameList(list);
}

// --- A saved search and the export -------------------------------------------------

// Loads a shipped sample search into searchParameters.
void useSampleSearch(const char* file) {
    // The lists are freed before the memset, which would wipe the only pointers to them here and
    // leak them.
    freeNameList(searchParameters.cityList);
    freeNameList(searchParameters.nameList);
    // Clears whatever an earlier benchmark set, such as the export fields, so that the sample
    // starts from zeros.
    std::memset(&searchParameters, 0, sizeof searchParameters);
    std::string bytes = readFile(std::string(TOURBOOK_DATA_DIR) + "/samples/" + file);
    readSearchParameters(bytes.data(), bytes.size());
}

void BM_applySearchParameters(benchmark::State& state) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    useDatabase(count);
    useSampleSearch("clubs-rock.tbs");
    measure(state, "applySearchParameters", b.read, "read", 0, noSetup,
            [] { applySearchParameters(searchParameters.searchFlags); });
    // Counted after the timing, so it adds nothing to the measured time.
    state.counters["selected"] = countSelectedRecords();
}

// Every field of every record, comma-separated: the largest export.
void exportEverything() {
    selectAll();
    // 0x1F sets the five lowest bits.
    searchParameters.includeFlags = 0x1F;
    // Copies exactly four characters, without the NUL of the literal.
    std::memcpy(searchParameters.delimiters, "cccc", 4);
}

void BM_buildExportText(benchmark::State& state) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    useDatabase(count);
    exportEverything();
    // Sized once, after exportEverything has set the selection and the fields, and reused by each
    // iteration.
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(getSizeOfClipboardData())]);
    int32_t length = 0;
    measure(state, "buildExportText", b.read, "read", 0, noSetup, [&] {
        int32_t records;
        length = buildExportText(buffer.get(), &records);
    });
    state.counters["bytes"] = length;
}

void BM_copySelectedDataToClipboard(benchmark::State& state) {
    const long count = state.range(0);
    const TBaselines& b = baselines(count);
    useDatabase(count);
    exportEverything();
    // Times the whole copy, where buildExportText above is timed alone; the result ends at the
    // host that main installed.
    measure(state, "copySelectedDataToClipboard", b.read, "read", 0, noSetup,
            [] { benchmark::DoNotOptimize(copySelectedDataToClipboard()); });
}

void sizes(benchmark::internal::Benchmark* b) {
    for (long count : kSizes)
        b->Arg(count);
    // Manual time makes the library count only what measure reports. It adds iterations until
    // about one second of that time has gathered.
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

// Apply passes each benchmark to sizes, which gives it one run per entry of kSizes; the function
// finds the size in state.range(0).
BENCHMARK(BM_readDatabase)->Apply(sizes);
BENCHMARK(BM_filterByType)->Apply(sizes);
BENCHMARK(BM_filterByMusicType)->Apply(sizes);
BENCHMARK(BM_filterByRegion)->Apply(sizes);
BENCHMARK(BM_filterByState)->Apply(sizes);
BENCHMARK(BM_filterByCity)->Apply(sizes);
BENCHMARK(BM_filterByName)->Apply(sizes);
BENCHMARK(BM_applySearchParameters)->Apply(sizes);
BENCHMARK(BM_buildExportText)->Apply(sizes);
BENCHMARK(BM_copySelectedDataToClipboard)->Apply(sizes);
// Registered last, so that in the usual order the other benchmarks have read the database file
// before saving replaces it.
BENCHMARK(BM_writeDatabase)->Apply(sizes);

// The ratios of the run, and whether each meets its target.
int printRatios() {
    // Counts the missed targets; main turns the count into the exit status.
    int over = 0;
    std::printf("\n%-36s %10s %14s %8s  %s\n", "benchmark", "ms", "baseline ms", "ratio", "target");
    for (const auto& [name, r] : ratios) {
        double ratio = r.seconds / r.baseline;
        // Stays a dash for rows without a target, which can never count as missed.
        char target[32] = "-";
        if (r.target > 0) {
            // A ratio exactly at the target still meets it: 2.0 against 2.0 is met, 2.01 is not,
            // though it may print close to it.
            bool met = ratio <= r.target;
            over += !met;
            std::snprintf(target, sizeof target, "%.1f %s", r.target, met ? "met" : "MISSED");
        }
        std::printf("%-36s %10.2f %8.2f %-5s %8.2f  %s\n", name.c_str(), r.seconds * 1e3,
                    r.baseline * 1e3, r.baselineName, ratio, target);
    }
    return over;
}

} // namespace

int main(int argc, char** argv) {
    setHost(&discardingHost);
    installClipboardTable();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int over = printRatios();
    freeAllRecords();
    return over ? 3 : 0;
}
