// Places along selectedRecordList from which a long chain can be walked on
// several threads at once: mark k is the record k * kSelectionMarkSpacing
// places from the head. selectAll and the search filters keep them as they
// build the chain; releasing records drops them. They are a hint that a walk
// must check: a stretch from one mark must reach the next after exactly
// kSelectionMarkSpacing records, or the chain has changed since.
#pragma once

#include "datastore/record.h"

#include <cstddef>
#include <vector>

inline constexpr size_t kSelectionMarkSpacing = 4096;

// Collects the marks of a chain as it is built, record by record in chain
// order, and keeps them for it once the chain stands.
class TSelectionMarker {
  public:
    void add(const rec* r) {
        if (count_++ % kSelectionMarkSpacing == 0)
            marks_.push_back(r);
    }
    void keep();

  private:
    std::vector<const rec*> marks_;
    size_t count_ = 0;
};

void clearSelectionMarks();

// The marks when they start at selectedRecordList and every one of them
// lies in the record pool, so that reading them is safe; otherwise none.
std::vector<const rec*> selectionMarks();
