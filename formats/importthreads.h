// The threads an import shares its work out on.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace csvimport {

// The threads of a large piece of work: as many as the machine has, up to
// 8, unless told otherwise.
size_t machineThreads();

// Runs job(t) for every t below jobs, each on a thread of its own (job 0 on
// the calling thread).
template <class Job> void onThreads(size_t jobs, Job job) {
    std::vector<std::thread> workers;
    for (size_t t = 1; t < jobs; ++t)
        workers.emplace_back(job, t);
    if (jobs > 0)
        job(size_t(0));
    for (std::thread& w : workers)
        w.join();
}

} // namespace csvimport
