// The threads of the walks of the selected chain.
#include "search/chainwalk.h"

namespace {
std::atomic<unsigned> threadsWanted{0};
} // namespace

void setCountThreads(unsigned threads) {
    threadsWanted.store(threads, std::memory_order_relaxed);
}

namespace chainwalk {

unsigned threads() {
    unsigned n = threadsWanted.load(std::memory_order_relaxed);
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 16 ? 16 : n;
}

// Walks the chain once for its marks, which stay for the walks after.
std::vector<const rec*> markChain() {
    TSelectionMarker marker;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchLink(r);
        marker.add(r);
    }
    marker.keep();
    return selectionMarks();
}

} // namespace chainwalk
