// Walks of the selected chain on several threads at once: the chain is
// cut at its marks into stretches of kSelectionMarkSpacing records, and
// each thread takes the next stretch until none is left. A count is an
// object of the walk's own (one per thread) with
//   size_t field(), span()  the bytes of a record it reads, asked for early
//   void startStretch(size_t stretch, uint32_t position)
//                           a stretch starts: its number and the place of
//                           its first record in the chain
//   void add(const rec*)    the next record of the stretch.
#pragma once

#include "base/parallel.h"
#include "datastore/record.h"
#include "datastore/selectionmarker.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// A chain of up to about this many records is counted on the calling
// thread alone; a longer one in stretches on several threads.
inline constexpr size_t kCountThreadsFrom = 32768;

namespace chainwalk {

// The most threads a walk takes: past that the memory, not the
// processors, sets the pace.
constexpr unsigned kMostThreads = 16;

// How many threads walk a long chain.
inline unsigned threads() {
    return parallel::threadCount(kMostThreads);
}

// The chain gives the processor no hint where it goes next; records of a
// loaded database lie side by side, so the memory ahead is asked for early:
// a little ahead into the nearest cache, further ahead into the outer ones,
// which lets more of it be on its way at once. The hints are harmless where
// the guess is wrong.
constexpr size_t kNear = 32 * sizeof(rec);
constexpr size_t kFar = 192 * sizeof(rec);

inline void prefetchAt(uintptr_t at, size_t offset, bool near) {
    const void* p = reinterpret_cast<const void*>(at + offset);
    if (near) {
        __builtin_prefetch(p, 0, 3);
    } else {
        __builtin_prefetch(p, 0, 1);
    }
}

inline void prefetchLink(const rec* r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r);
    prefetchAt(at + kNear, offsetof(rec, nextSelected), true);
    prefetchAt(at + kFar, offsetof(rec, nextSelected), false);
}

// The link and a field of span bytes, whose ends may lie in two lines.
inline void prefetchAhead(const rec* r, size_t fieldOffset, size_t span) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r);
    prefetchAt(at + kNear, fieldOffset, true);
    prefetchAt(at + kNear, fieldOffset + span - 1, true);
    prefetchAt(at + kNear, offsetof(rec, nextSelected), true);
    prefetchAt(at + kFar, fieldOffset, false);
    prefetchAt(at + kFar, fieldOffset + span - 1, false);
    prefetchAt(at + kFar, offsetof(rec, nextSelected), false);
}

constexpr size_t kStretch = kSelectionMarkSpacing;

// Walks one stretch from its first record: kStretch records, which must
// end at the next mark (end), or to the chain's end for the last (end is
// none). Returns whether the stretch held.
template <class Count> bool countStretch(const rec* r, const rec* end, bool last, Count& count) {
    size_t n = 0;
    for (; r && (last || n < kStretch); ++n, r = r->nextSelected) {
        prefetchAhead(r, count.field(), count.span());
        count.add(r);
    }
    return last ? true : r == end && n == kStretch;
}

// Counts the chain from its marks: each count takes the next stretch until
// none is left, the counts side by side on the threads. False when a
// stretch did not reach the next mark: the chain changed after the marks
// were kept.
template <class Count>
bool countFromMarks(std::vector<Count>& counts, const std::vector<const rec*>& marks) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    parallel::forEach(counts.size(), static_cast<unsigned>(counts.size()), [&](size_t t) {
        Count& count = counts[t];
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed);
             i < marks.size() && !failed.load(std::memory_order_relaxed);
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            count.startStretch(i, static_cast<uint32_t>(i * kStretch));
            const bool last = i + 1 == marks.size();
            if (!countStretch(marks[i], last ? nullptr : marks[i + 1], last, count))
                failed.store(true, std::memory_order_relaxed);
        }
    });
    return !failed.load();
}

// Walks the chain once for its marks, which stay for the walks after.
std::vector<const rec*> markChain();

// Counts the selected chain. A short one, or any with one count, is counted
// into counts[0] on the calling thread, and 1 is returned. A long one is
// counted in stretches from its marks into every count, side by side,
// after which finish(count) is called for every count, side by side too;
// the number of counts is returned. Marks that no longer fit the chain are
// made again.
template <class Count, class Finish> size_t countChain(std::vector<Count>& counts, Finish finish) {
    const Count empty = counts[0];
    std::vector<const rec*> marks;
    if (counts.size() > 1) {
        marks = selectionMarks();
        if (marks.empty())
            marks = markChain();
    }
    for (int attempt = 0; attempt < 2 && marks.size() * kStretch > kCountThreadsFrom; ++attempt) {
        if (countFromMarks(counts, marks)) {
            parallel::forEach(counts.size(), static_cast<unsigned>(counts.size()), finish);
            return counts.size();
        }
        counts.assign(counts.size(), empty);
        marks = markChain();
    }
    Count& mine = counts[0];
    mine.startStretch(0, 0);
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchAhead(r, mine.field(), mine.span());
        mine.add(r);
    }
    return 1;
}

} // namespace chainwalk
