// Work spread over threads: every piece runs once, on as many threads as
// asked, a failure comes back to the caller, pieces are handed over in
// order, and the thread count follows the CPUs the process may use.
#include "base/parallel.h"
#include "support/childprocess.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace parallel;

// Counts the calls per piece in one slot each, so a lost piece shows as 0 and a piece handed out
// twice as 2. The sizes cover no work at all, fewer pieces than threads, and far more pieces than
// threads.
TEST(Parallel, ForEachRunsEveryPieceOnceOnAtMostTheThreadsAsked) {
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        for (size_t pieces : {size_t(0), size_t(1), size_t(2), size_t(1000)}) {
            std::vector<std::atomic<int>> runs(pieces);
            std::mutex mutex;
            std::set<std::thread::id> seen;
            forEach(pieces, threads, [&](size_t k) {
                ++runs[k];
                // The counters are atomic, but the set is not, so the insert needs the lock when
                // pieces run at the same time.
                const std::lock_guard<std::mutex> lock(mutex);
                seen.insert(std::this_thread::get_id());
            });
            for (size_t k = 0; k < pieces; ++k)
                EXPECT_EQ(runs[k].load(), 1) << k;
            // An upper bound only: a quick thread may take several pieces before another starts,
            // and with no pieces the set stays empty.
            EXPECT_LE(seen.size(), threads);
            if (threads == 1 && pieces > 0) {
                // With one thread the work must run on the caller itself, not on a single helper.
                EXPECT_EQ(seen.count(std::this_thread::get_id()), 1U);
            }
        }
    }
}

TEST(Parallel, APieceThatThrowsStopsTheRunAndTheCallerGetsTheException) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(10000);
        EXPECT_THROW(forEach(runs.size(), threads,
                             [&](size_t k) {
                                 // Counted before the throw, so the failing piece is among those
                                 // that ran.
                                 ++runs[k];
                                 if (k == 3)
                                     throw std::runtime_error("piece 3");
                             }),
                     std::runtime_error);
        size_t ran = 0;
        for (const std::atomic<int>& n : runs) {
            // A failure may leave pieces out, but it must not make one run twice.
            EXPECT_LE(n.load(), 1);
            ran += static_cast<size_t>(n.load());
        }
        // On one thread the pieces after it are skipped; on several, those
        // taken after it threw.
        if (threads == 1) {
            // Pieces 0, 1, 2 and 3 ran in order and the rest of the 10000 did not, which makes 4.
            EXPECT_EQ(ran, 4U);
        }
    }
    // The pool serves the next run as before.
    std::atomic<size_t> sum{0};
    forEach(100, 4, [&](size_t k) { sum += k; });
    // 0 + 1 + ... + 99 = 4950, so a piece lost or repeated after the failed run would change the
    // sum.
    EXPECT_EQ(sum.load(), 4950U);
}

TEST(Parallel, RunsInsidePiecesAndWaitingInOrder) {
    // A piece may run a work of its own on the same pool.
    std::atomic<size_t> inner{0};
    // The eight outer pieces may occupy every thread asked for, so an inner run that waited for a
    // free helper could hang here. 8 outer pieces of 100 inner ones give 800.
    forEach(8, 8, [&](size_t) { forEach(100, 8, [&](size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 800U);

    // Waiting for each piece in turn sees it done, whoever ran it.
    std::vector<std::atomic<bool>> done(500);
    // The run's pieces write into done, which is declared first and so is destroyed after the run.
    TPieceRun run(done.size(), 3, [&](size_t k) { done[k] = true; });
    for (size_t k = 0; k < done.size(); ++k) {
        // Waits for piece k alone; later pieces may still be running when the flag is checked.
        run.waitFor(k);
        ASSERT_TRUE(done[k].load()) << k;
    }
    run.wait();
}

TEST(Parallel, AJobGivesItsResultOnAHelperOrOnTheCaller) {
    for (bool onHelper : {false, true}) {
        // The flag selects a helper or the caller for the work; get() must give the same result
        // either way.
        TJob<int> job([] { return 42; }, onHelper);
        EXPECT_EQ(job.get(), 42);
    }
}

TEST(Parallel, TheSetCountComesFirstAndACapAppliesOnlyToTheMachines) {
    // The set count is shared by the whole process. Setting 0 further down takes it back, so that
    // later tests do not run with 3.
    setThreadCount(3);
    EXPECT_EQ(threadCount(), 3U);
    // The cap of 2 does not lower a count that was set explicitly; it counts only once the setting
    // is back at 0.
    EXPECT_EQ(threadCount(2), 3U);
    setThreadCount(0);
    EXPECT_GE(threadCount(), 1U);
    EXPECT_LE(threadCount(2), 2U);
    // The environment variable can change the count, so the comparison with the CPUs allowed is
    // made only without it.
    if (std::getenv("TOURBOOK_THREADS") == nullptr) {
        EXPECT_EQ(threadCount(), cpusAllowed());
    }
}

// A control group folder of cpu.max or cpu.cfs_* files.
struct TGroups {
    TDataDir dir;
    // Initialized from dir, so dir must stay declared before it. The folder itself appears only
    // with the first write, so a case without files tests a root that does not exist.
    std::string root = dir.path() + "/cgroup";
    void write(const std::string& folder, const std::string& file, const std::string& text) {
        std::filesystem::create_directories(root + folder);
        std::ofstream(root + folder + "/" + file) << text;
    }
};

TEST(Parallel, TheCpusAreThoseOfTheMaskLoweredByAQuota) {
    struct TCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // path, text
        std::string self;
        unsigned mask;
        unsigned cpus;
    };
    // Each quota is divided by its period: 150000 / 100000 is 1.5 and rounds up to 2. For the
    // group /a/b, which has no quota itself, the 300000 of /a above it gives 3. A group whose
    // folder is not found falls back on the quota at the root.
    const TCase cases[] = {
        {"no groups", {}, "", 8, 8},
        {"no quota, version 2", {{"/cpu.max", "max 100000\n"}}, "0::/\n", 8, 8},
        {"two CPUs, version 2", {{"/cpu.max", "200000 100000\n"}}, "0::/\n", 8, 2},
        {"a part rounds up", {{"/cpu.max", "150000 100000\n"}}, "0::/\n", 8, 2},
        {"the mask is tighter", {{"/cpu.max", "400000 100000\n"}}, "0::/\n", 2, 2},
        {"the mount alone", {{"/cpu.max", "100000 100000\n"}}, "", 8, 1},
        {"a group above is tighter",
         {{"/a/cpu.max", "300000 100000\n"}, {"/a/b/cpu.max", "max 100000\n"}},
         "0::/a/b\n",
         8,
         3},
        {"version 1",
         {{"/cpu,cpuacct/cpu.cfs_quota_us", "200000\n"},
          {"/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         "4:memory:/x\n2:cpu,cpuacct:/\n",
         15,
         2},
        {"no quota, version 1",
         {{"/cpu/cpu.cfs_quota_us", "-1\n"}, {"/cpu/cpu.cfs_period_us", "100000\n"}},
         "1:cpu:/\n",
         15,
         15},
        {"a group that is not mounted here",
         {{"/cpu.max", "200000 100000\n"}},
         "0::/docker/abc\n",
         8,
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGroups groups;
        for (const auto& [path, text] : c.files) {
            // The folder is what precedes the last slash: "/a/b/cpu.max" splits into "/a/b" and
            // "cpu.max", and "/cpu.max" into an empty folder, the root, and "cpu.max".
            const size_t slash = path.rfind('/');
            groups.write(path.substr(0, slash), path.substr(slash + 1), text);
        }
        EXPECT_EQ(cpusAllowedFrom(c.mask, groups.root, c.self), c.cpus);
    }
}

TEST(Parallel, APinnedProcessCountsTheCpusItMayRunOn) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one CPU";
    for (int pinned : {1, 2}) {
        SCOPED_TRACE(pinned);
        // The mask is changed in a child process, so the tests that follow keep all their CPUs.
        const std::string text = inChild([pinned] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c = 0; c < pinned; ++c)
                CPU_SET(c, &set);
            // Fails where the process may use none of the CPUs asked for, as in a restricted
            // container; that case is then passed over, not failed.
            if (::sched_setaffinity(0, sizeof set, &set) != 0)
                return std::string("not pinned");
            return std::to_string(cpusAllowed());
        });
        if (text == "not pinned")
            continue;
        // A quota may lower it further, never raise it.
        const int cpus = std::stoi(text);
        EXPECT_GE(cpus, 1);
        EXPECT_LE(cpus, pinned);
    }
}

} // namespace
