// The marks of the selected chain.
#include "datastore/selectionmarker.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex marksLock;
std::vector<const rec*> keptMarks;
} // namespace

void TSelectionMarker::keep() {
    std::lock_guard<std::mutex> guard(marksLock);
    keptMarks = std::move(marks_);
    marks_.clear();
    count_ = 0;
}

void clearSelectionMarks() {
    std::lock_guard<std::mutex> guard(marksLock);
    keptMarks.clear();
}

std::vector<const rec*> selectionMarks() {
    std::vector<const rec*> marks;
    {
        std::lock_guard<std::mutex> guard(marksLock);
        if (keptMarks.empty() || keptMarks.front() != selectedRecordList)
            return {};
        marks = keptMarks;
    }
    // A record built outside the pool (a test's own array) may be gone by
    // now; one in the pool stays readable until the pool is given back.
    if (!std::all_of(marks.begin(), marks.end(), recordPoolHolds))
        return {};
    return marks;
}
