// Benchmarks of the database editor on generated databases of 100,000 and
// 1,000,000 records, on real widgets under the offscreen platform: a
// character typed into the name field that finds a record near the end of
// the list, PREV on the last record, SAVE of a new record that sorts last,
// and DELETE of the last record (its question answered Yes). Each action is
// timed from the input until the panel has handled it and painted, and
// reported as a ratio against readDatabase of the same records in the same
// run. Target: at most 0.1 with 1,000,000 records; with 100,000 the fixed
// cost of showing a record and of the delete question weighs more, and the
// ratio is shown for information.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "editor/editpanel.h"
#include "platform/qt/dialog.h"
#include "platform/qt/message.h"
#include "platform/qt/modalobserver.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qttext.h"
#include "resources/editids.h"
#include "resources/registration.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::loadBaseline;
using bench::median;
using bench::seconds;

rec* lastRecord() {
    rec* last = recordList;
    while (last && last->next)
        last = last->next;
    return last;
}

// Shows a record in the editor by typing nothing: the name is set as the
// panel sets it, which runs the same search as typing.
void showByName(TEditPanelDlg& panel, const char* name) {
    auto* edit = qobject_cast<QLineEdit*>(panel.controlWidget(kEditName));
    edit->setText(toQt(name));
}

void typeKey(QWidget* target, char c) {
    const QString text(QChar::fromLatin1(c));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Acts on each modal run: on the editor it prepares the step, times it and
// closes the panel; a message box (the delete question) is answered Yes.
class TTimingObserver : public TModalObserver {
  public:
    std::function<void(TEditPanelDlg&)> prepare;
    std::function<void(TEditPanelDlg&)> step;
    double stepSeconds = 0;

    void modalStarted(TModalRun& run) override {
        if (run.kind == TModalKind::MessageBox) {
            auto* box = qobject_cast<QMessageBox*>(run.window);
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            if (box->isVisible())
                box->done(QMessageBox::Yes);
            return;
        }
        auto& panel = static_cast<TEditPanelDlg&>(*run.dialog);
        QApplication::processEvents();
        if (prepare)
            prepare(panel);
        QApplication::processEvents();
        auto start = Clock::now();
        step(panel);
        QApplication::processEvents();
        stepSeconds = seconds(Clock::now() - start);
        panel.CloseWindow(2);
    }
};

struct TRatio {
    double seconds;
    double baseline;
    long records;
};
std::map<std::string, TRatio> ratios;
constexpr double kTarget = 0.1;
constexpr long kTargetRecords = 1000000;

// Runs the editor once per iteration; after each run, restore() puts the
// database back as it was (untimed).
void editorBenchmark(benchmark::State& state, const std::string& name,
                     std::function<void(TEditPanelDlg&)> prepare,
                     std::function<void(TEditPanelDlg&)> step, std::function<void()> restore) {
    const long count = state.range(0);
    const double baseline = loadBaseline(count);
    TDialog parent(nullptr, "LogoPanel");
    parent.Create();
    TTimingObserver observer;
    observer.prepare = std::move(prepare);
    observer.step = std::move(step);
    setModalObserver(&observer);
    std::vector<double> times;
    for (auto _ : state) {
        ExecDialog(new TEditPanelDlg(&parent, "EditPanel"));
        state.SetIterationTime(observer.stepSeconds);
        times.push_back(observer.stepSeconds);
        if (restore)
            restore();
    }
    setModalObserver(nullptr);
    clearDatabaseChanged();
    const double m = median(times);
    state.counters["readDatabase_ms"] = baseline * 1e3;
    state.counters["ratio"] = m / baseline;
    state.counters["records"] = static_cast<double>(count);
    ratios[name + "/" + std::to_string(count)] = {m, baseline, count};
}

char typedLetter = 0;

void BM_typeFindsRecordNearTheEnd(benchmark::State& state) {
    editorBenchmark(
        state, "type a letter finding a record near the end",
        // The first letter of the last name finds the first of the names
        // that begin with it, near the end of the list.
        [](TEditPanelDlg&) { typedLetter = lastRecord()->name[0]; },
        [](TEditPanelDlg& panel) { typeKey(panel.controlWidget(kEditName), typedLetter); }, {});
}

void BM_prevOnTheLastRecord(benchmark::State& state) {
    editorBenchmark(
        state, "PREV on the last record",
        [](TEditPanelDlg& panel) { showByName(panel, lastRecord()->name); },
        [](TEditPanelDlg& panel) { panel.notify(kEditPrevButton, BN_CLICKED); }, {});
}

constexpr const char* kLastName = "zzzz Sorts Last";

void BM_addRecordThatSortsLast(benchmark::State& state) {
    editorBenchmark(
        state, "SAVE of a new record that sorts last",
        [](TEditPanelDlg& panel) {
            // The business type and music types come from the record shown.
            showByName(panel, lastRecord()->name);
            panel.notify(kEditNewButton, BN_CLICKED);
            showByName(panel, kLastName);
        },
        [](TEditPanelDlg& panel) { panel.notify(kEditSaveButton, BN_CLICKED); },
        [] {
            rec* added = lastRecord();
            if (added && std::strcmp(added->name, kLastName) == 0) {
                prepareRecordLookups();
                unlinkRecord(added);
                releaseRecord(added);
            }
        });
}

rec deletedCopy;

void BM_deleteTheLastRecord(benchmark::State& state) {
    editorBenchmark(
        state, "DELETE of the last record",
        [](TEditPanelDlg& panel) {
            deletedCopy = *lastRecord();
            showByName(panel, lastRecord()->name);
        },
        [](TEditPanelDlg& panel) { panel.notify(kEditDeleteButton, BN_CLICKED); },
        [] {
            // The same record again at the end of the list.
            rec* r = allocateRecord();
            *r = deletedCopy;
            r->next = nullptr;
            rec* last = lastRecord();
            if (last) {
                last->next = r;
            } else {
                recordList = r;
            }
        });
}

void sizes(benchmark::internal::Benchmark* b) {
    for (long count : {100000L, 1000000L})
        b->Arg(count);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
}

BENCHMARK(BM_typeFindsRecordNearTheEnd)->Apply(sizes);
BENCHMARK(BM_prevOnTheLastRecord)->Apply(sizes);
BENCHMARK(BM_addRecordThatSortsLast)->Apply(sizes);
BENCHMARK(BM_deleteTheLastRecord)->Apply(sizes);

int printRatios() {
    int over = 0;
    std::printf("\n%-48s %10s %16s %8s  %s\n", "benchmark", "ms", "readDatabase ms", "ratio",
                "target");
    for (const auto& [name, r] : ratios) {
        const double ratio = r.seconds / r.baseline;
        const bool judged = r.records == kTargetRecords;
        const bool met = ratio <= kTarget;
        over += judged && !met;
        std::printf("%-48s %10.2f %16.2f %8.3f  %.1f %s\n", name.c_str(), r.seconds * 1e3,
                    r.baseline * 1e3, ratio, kTarget,
                    !judged ? "(information)"
                    : met   ? "met"
                            : "MISSED");
    }
    return over;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    registerProgramTemplates();
    TQtHost qtHost;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int over = printRatios();
    freeAllRecords();
    return over ? 3 : 0;
}
