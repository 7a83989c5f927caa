// The threads an import shares its work out on.
#pragma once

#include "base/parallel.h"

#include <cstddef>

namespace csvimport {

// The most threads a large piece of the import takes.
inline constexpr unsigned kImportThreads = 8;

// The threads of a large piece of work.
inline size_t machineThreads() {
    return parallel::threadCount(kImportThreads);
}

// Runs job(t) for every t below jobs, side by side on up to as many
// threads (job 0 perhaps on the calling thread).
template <class Job> void onThreads(size_t jobs, Job job) {
    parallel::forEach(jobs, static_cast<unsigned>(jobs), job);
}

} // namespace csvimport
