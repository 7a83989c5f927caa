// Benchmarks of the search wizard's heaviest panels on generated databases
// of 100,000 and 1,000,000 records, every record selected: opening the name
// panel, opening the city panel, and "Select All" on the name panel, each
// without and with record counts (the count of every entry beside it and
// the panel's line). Each is
// timed as the user sees it, from ExecDialog until the panel is shown and
// painted (or from the click until the lists are painted again), on real
// widgets under the offscreen platform, and reported as a ratio against
// readDatabase of the same records in the same run. Target: at most 1.0.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "platform/qt/dialog.h"
#include "platform/qt/message.h"
#include "platform/qt/modalobserver.h"
#include "tools/gendata.h"
#include "wizard/citypanel.h"
#include "wizard/countsoption.h"
#include "wizard/namepanel.h"
#include "wizard/panelcounts.h"

#include <benchmark/benchmark.h>

#include "resources/registration.h"
#include "resources/wizardids.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::loadBaseline;
using bench::median;
using bench::seconds;

// Acts on each panel as its modal run starts: lets it paint, stops the
// clock, runs the step under test if any, and closes the panel.
class TTimingObserver : public TModalObserver {
  public:
    std::function<void(TDialog&)> step; // timed from its start, after opening
    Clock::time_point start;
    double openSeconds = 0;
    double stepSeconds = 0;

    void modalStarted(TModalRun& run) override {
        QApplication::processEvents();
        openSeconds = seconds(Clock::now() - start);
        if (step) {
            auto stepStart = Clock::now();
            step(*run.dialog);
            QApplication::processEvents();
            stepSeconds = seconds(Clock::now() - stepStart);
        }
        run.dialog->CloseWindow(kBackOrCancel);
    }
};

struct TRatio {
    double seconds;
    double baseline;
};
std::map<std::string, TRatio> ratios;
constexpr double kTarget = 1.0;

// Runs the panel that make() creates once per iteration over a parent
// window and reports the time of opening it, or of step when given.
template <class Make>
void panelBenchmark(benchmark::State& state, const std::string& name, Make make,
                    std::function<void(TDialog&)> step = {}) {
    const long count = state.range(0);
    const bool counts = state.range(1) != 0;
    setShowRecordCounts(counts);
    const double baseline = loadBaseline(count);
    TDialog parent(nullptr, "LogoPanel");
    parent.Create();
    TTimingObserver observer;
    observer.step = step;
    setModalObserver(&observer);
    std::vector<double> times;
    // As in a search, where the business types panel beneath has counted
    // every record and holds the number for the panels above it.
    if (counts)
        setSearchRecordTotal(static_cast<int32_t>(count));
    for (auto _ : state) {
        selectAll();
        observer.start = Clock::now();
        ExecDialog(make(&parent));
        double t = step ? observer.stepSeconds : observer.openSeconds;
        state.SetIterationTime(t);
        times.push_back(t);
    }
    setModalObserver(nullptr);
    double m = median(times);
    state.counters["readDatabase_ms"] = baseline * 1e3;
    state.counters["ratio"] = m / baseline;
    state.counters["records"] = static_cast<double>(count);
    ratios[name + (counts ? " with counts/" : "/") + std::to_string(count)] = {m, baseline};
    setShowRecordCounts(true);
    setSearchRecordTotal(-1);
}

void BM_openNamePanel(benchmark::State& state) {
    panelBenchmark(state, "open name panel",
                   [](TWindow* parent) { return new TNamePanelDlg(parent, "NamePanel"); });
}

void BM_openCityPanel(benchmark::State& state) {
    panelBenchmark(state, "open city panel",
                   [](TWindow* parent) { return new TCityPanelDlg(parent, "CityPanel"); });
}

void BM_selectAllNames(benchmark::State& state) {
    panelBenchmark(
        state, "Select All on the name panel",
        [](TWindow* parent) { return new TNamePanelDlg(parent, "NamePanel"); },
        [](TDialog& panel) { panel.notify(kSelectAllButton, BN_CLICKED); });
}

void sizes(benchmark::internal::Benchmark* b) {
    for (long count : {100000L, 1000000L}) {
        for (long counts : {0L, 1L})
            b->Args({count, counts});
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(BM_openNamePanel)->Apply(sizes);
BENCHMARK(BM_openCityPanel)->Apply(sizes);
BENCHMARK(BM_selectAllNames)->Apply(sizes);

int printRatios() {
    int over = 0;
    std::printf("\n%-52s %10s %16s %8s  %s\n", "benchmark", "ms", "readDatabase ms", "ratio",
                "target");
    for (const auto& [name, r] : ratios) {
        double ratio = r.seconds / r.baseline;
        bool met = ratio <= kTarget;
        over += !met;
        std::printf("%-52s %10.2f %16.2f %8.3f  %.1f %s\n", name.c_str(), r.seconds * 1e3,
                    r.baseline * 1e3, ratio, kTarget, met ? "met" : "MISSED");
    }
    return over;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    registerProgramTemplates();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int over = printRatios();
    freeAllRecords();
    // The generated databases go with the run.
    std::error_code ec;
    fs::remove_all(bench::scratchRoot(), ec);
    return over ? 3 : 0;
}
