// Work spread over threads: the one number of threads the program uses, a
// run of pieces that helper threads and the caller take one at a time, and
// a job that a helper runs while the caller does something else. Every
// thread but the caller's comes from one pool whose helpers stay for the
// next run, so a run costs a wake-up, not a thread start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace parallel {

// How many threads a large piece of work is spread over, the caller's
// among them: the number set by setThreadCount, else that of the
// environment variable TOURBOOK_THREADS (read once), else the number of
// CPUs the process may run on (cpusAllowed).
unsigned threadCount();

// The same, but when the number comes from the machine no more than cap:
// a work that gains nothing from more threads names its own limit. A
// number that is set is taken as it is.
unsigned threadCount(unsigned cap);

// Sets the number of threads (1: everything on the calling thread); 0
// goes back to the environment's or the machine's. For tests and
// benchmarks, which run the same work on several numbers of threads.
void setThreadCount(unsigned threads);

// The CPUs the process may run on: those of its affinity mask, fewer when
// its control group allows less CPU time (a quota of 150 ms in a period
// of 100 ms is two CPUs). At least 1. Found anew at each call; the thread
// count takes it once.
unsigned cpusAllowed();

// cpusAllowed from given facts: the CPUs of the affinity mask, the folder
// where the control groups are mounted, and the text of
// /proc/self/cgroup, which names the process's group in each hierarchy.
// Both versions of the control groups are read: cpu.max, and
// cpu.cfs_quota_us with cpu.cfs_period_us; the tightest quota of the
// group and the groups above it counts.
unsigned cpusAllowedFrom(unsigned affinityCpus, const std::string& cgroupRoot,
                         const std::string& selfCgroup);

// Pieces 0 to pieces - 1 of a work, run on up to threads threads: helpers
// of the pool take the next piece as they come free, and so does the
// caller when it waits. A piece must not wait for another piece (with
// fewer threads than pieces it may run after it, on the same thread); it
// may start a run of its own. A helper that cannot be started leaves its
// share to the others. When a piece throws, the pieces not yet taken are
// skipped and wait() throws the first exception.
class TPieceRun {
  public:
    TPieceRun(size_t pieces, unsigned threads, std::function<void(size_t)> work);
    // Waits for every piece, as wait() does, but throws nothing.
    ~TPieceRun();
    TPieceRun(const TPieceRun&) = delete;
    TPieceRun& operator=(const TPieceRun&) = delete;

    // Returns once the piece is done (or skipped), running pieces on this
    // thread meanwhile; pieces are taken in order, so that waiting for
    // them in order hands each piece over as soon as it can be.
    void waitFor(size_t piece);

    // Returns once every piece is done; throws what a piece threw.
    void wait();

  private:
    friend class TPool;

    // Takes the next piece and runs it; false when none is left to take.
    bool runOne();
    bool claimable() const;
    void finishDrain();

    std::function<void(size_t)> work_;
    const size_t pieces_;
    const unsigned helpersWanted_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> left_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> waiting_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr error_;
    // Kept by the pool under its lock.
    unsigned helpers_ = 0;
    bool listed_ = false;
};

// Runs f(piece) for every piece below pieces on up to threads threads
// (TPieceRun), returning once all are done.
template <class F> void forEach(size_t pieces, unsigned threads, F&& f) {
    if (threads <= 1 || pieces <= 1) {
        for (size_t k = 0; k < pieces; ++k)
            f(k);
        return;
    }
    TPieceRun run(pieces, threads, [&f](size_t k) { f(k); });
    run.wait();
}

// A function run on a helper, when one is free, while the caller goes on;
// get() gives its result, running it on the calling thread if no helper
// has taken it yet. On no helper at all (onHelper false, or one thread)
// it runs when get() is called.
template <class R> class TJob {
  public:
    explicit TJob(std::function<R()> f, bool onHelper = true)
        : f_(std::move(f)),
          run_(1, onHelper && threadCount() > 1 ? 2 : 1, [this](size_t) { result_ = f_(); }) {}

    R get() {
        run_.wait();
        return std::move(*result_);
    }

  private:
    std::function<R()> f_;
    std::optional<R> result_;
    TPieceRun run_; // last, so that it ends before what it uses
};

} // namespace parallel
