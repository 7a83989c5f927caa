// The pool of helper threads, the runs of pieces they take, and the number
// of threads the program uses.
#include "base/parallel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <thread>
#include <vector>

namespace parallel {

namespace {

std::atomic<unsigned> threadsSet{0};

// A number of threads written in the environment; 0 when it is not there
// or is not a number from 1.
unsigned threadsOfEnvironment() {
    const char* text = std::getenv("TOURBOOK_THREADS");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || n == 0 || n > 1024)
        return 0;
    return static_cast<unsigned>(n);
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The CPUs a quota of quota microseconds in each period allows, rounded
// up; 0 for no quota.
unsigned cpusOfQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0)
        return 0;
    const long long cpus = (quota + period - 1) / period;
    return cpus > 0xFFFF ? 0xFFFF : static_cast<unsigned>(cpus);
}

// The quota set on one group's folder, in either version; 0 for none.
unsigned quotaOfFolder(const std::string& folder) {
    std::string text;
    if (readFile(folder + "/cpu.max", text)) {
        // "max 100000" for none, "200000 100000" for two CPUs.
        std::istringstream in(text);
        std::string quota;
        long long period = 0;
        if (in >> quota >> period && quota != "max")
            return cpusOfQuota(std::atoll(quota.c_str()), period);
        return 0;
    }
    std::string period;
    if (readFile(folder + "/cpu.cfs_quota_us", text) &&
        readFile(folder + "/cpu.cfs_period_us", period)) {
        // -1 for none.
        return cpusOfQuota(std::atoll(text.c_str()), std::atoll(period.c_str()));
    }
    return 0;
}

// The tightest quota of the group at path under root and of the groups
// above it, root included; 0 for none.
unsigned quotaOfGroup(const std::string& root, std::string path) {
    unsigned tightest = 0;
    for (;;) {
        const unsigned q = quotaOfFolder(root + path);
        if (q != 0 && (tightest == 0 || q < tightest))
            tightest = q;
        if (path.empty() || path == "/")
            return tightest;
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    }
}

unsigned cpusOfAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

// The CPUs allowed, found once: the mask and the quota are taken to stay
// as they were at the first large piece of work.
unsigned machineThreads() {
    static const unsigned cpus = cpusAllowed();
    return cpus;
}

unsigned chosenThreads() {
    const unsigned set = threadsSet.load(std::memory_order_relaxed);
    if (set != 0)
        return set;
    static const unsigned environment = threadsOfEnvironment();
    return environment;
}

} // namespace

unsigned cpusAllowedFrom(unsigned affinityCpus, const std::string& cgroupRoot,
                         const std::string& selfCgroup) {
    unsigned cpus = affinityCpus == 0 ? 1 : affinityCpus;
    auto lower = [&cpus](unsigned quota) {
        if (quota != 0 && quota < cpus)
            cpus = quota;
    };
    // Lines "id:controllers:path"; version 2 has id 0 and no controllers.
    std::istringstream lines(selfCgroup);
    bool anyLine = false;
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        anyLine = true;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            lower(quotaOfGroup(cgroupRoot, path));
            continue;
        }
        std::istringstream names(controllers);
        bool cpu = false;
        for (std::string name; std::getline(names, name, ',');)
            cpu = cpu || name == "cpu";
        if (!cpu)
            continue;
        for (const char* mount : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"})
            lower(quotaOfGroup(cgroupRoot + mount, path));
    }
    // Without the process's groups, the quota of the mount itself.
    if (!anyLine)
        lower(quotaOfGroup(cgroupRoot, "/"));
    return cpus;
}

unsigned cpusAllowed() {
    std::string self;
    readFile("/proc/self/cgroup", self);
    return cpusAllowedFrom(cpusOfAffinity(), "/sys/fs/cgroup", self);
}

unsigned threadCount() {
    const unsigned chosen = chosenThreads();
    return chosen != 0 ? chosen : machineThreads();
}

unsigned threadCount(unsigned cap) {
    const unsigned chosen = chosenThreads();
    if (chosen != 0)
        return chosen;
    const unsigned n = machineThreads();
    return cap != 0 && n > cap ? cap : n;
}

void setThreadCount(unsigned threads) {
    threadsSet.store(threads, std::memory_order_relaxed);
}

// The helper threads, shared by every run: each sleeps until a listed run
// has a piece to take and room for another helper.
class TPool {
  public:
    static TPool& instance() {
        static TPool pool;
        return pool;
    }

    TPool(const TPool&) = delete;
    TPool& operator=(const TPool&) = delete;

    ~TPool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void list(TPieceRun* run) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (threads_.size() < run->helpersWanted_ && !noMoreThreads_) {
                try {
                    threads_.emplace_back([this] { help(); });
                } catch (...) {
                    noMoreThreads_ = true;
                }
            }
            runs_.push_back(run);
            run->listed_ = true;
        }
        work_.notify_all();
    }

    // Takes the run off the list and waits until no helper is in it.
    void unlist(TPieceRun* run) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!run->listed_)
            return;
        runs_.erase(std::find(runs_.begin(), runs_.end(), run));
        run->listed_ = false;
        left_.wait(lock, [run] { return run->helpers_ == 0; });
    }

  private:
    TPool() = default;

    TPieceRun* runToHelp() const {
        for (TPieceRun* run : runs_) {
            if (run->helpers_ < run->helpersWanted_ && run->claimable())
                return run;
        }
        return nullptr;
    }

    void help() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            TPieceRun* run = nullptr;
            work_.wait(lock, [&] { return stop_ || (run = runToHelp()) != nullptr; });
            if (stop_)
                return;
            ++run->helpers_;
            lock.unlock();
            while (run->runOne()) {
            }
            lock.lock();
            if (--run->helpers_ == 0)
                left_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_; // a run listed, or the end
    std::condition_variable left_; // a run's last helper left it
    std::vector<std::thread> threads_;
    std::vector<TPieceRun*> runs_;
    bool noMoreThreads_ = false;
    bool stop_ = false;
};

namespace {

// Helpers beside the caller: one fewer than the threads, and no more than
// there are pieces for.
unsigned helpersFor(size_t pieces, unsigned threads) {
    const size_t used = std::min<size_t>(pieces, threads);
    return used <= 1 ? 0 : static_cast<unsigned>(used - 1);
}

} // namespace

TPieceRun::TPieceRun(size_t pieces, unsigned threads, std::function<void(size_t)> work)
    : work_(std::move(work)), pieces_(pieces), helpersWanted_(helpersFor(pieces, threads)),
      done_(new std::atomic<bool>[pieces]), left_(pieces) {
    for (size_t k = 0; k < pieces; ++k)
        done_[k].store(false, std::memory_order_relaxed);
    if (helpersWanted_ > 0)
        TPool::instance().list(this);
}

TPieceRun::~TPieceRun() {
    if (listed_)
        TPool::instance().unlist(this);
    finishDrain();
}

bool TPieceRun::claimable() const {
    return next_.load(std::memory_order_relaxed) < pieces_;
}

bool TPieceRun::runOne() {
    const size_t k = next_.fetch_add(1);
    if (k >= pieces_)
        return false;
    if (!stop_.load(std::memory_order_relaxed)) {
        try {
            work_(k);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!error_)
                error_ = std::current_exception();
            stop_ = true;
        }
    }
    done_[k].store(true);
    const bool last = left_.fetch_sub(1) == 1;
    if (last || waiting_.load() > 0) {
        // Taking the lock orders this with a waiter's check of the flags.
        { const std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }
    return true;
}

void TPieceRun::waitFor(size_t piece) {
    if (piece >= pieces_)
        return;
    while (!done_[piece].load()) {
        if (runOne())
            continue;
        ++waiting_;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return done_[piece].load(); });
        lock.unlock();
        --waiting_;
    }
}

void TPieceRun::finishDrain() {
    while (runOne()) {
    }
    if (left_.load() == 0)
        return;
    ++waiting_;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return left_.load() == 0; });
    lock.unlock();
    --waiting_;
}

void TPieceRun::wait() {
    finishDrain();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (error_) {
        std::exception_ptr error = error_;
        error_ = nullptr;
        std::rethrow_exception(error);
    }
}

} // namespace parallel
