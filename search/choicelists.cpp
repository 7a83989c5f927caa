// The choice lists of the wizard's list panels.
#include "search/choicelists.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/chainwalk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

TStringBlock businessTypeChoices() {
    TStringBlock items;
    for (int i = 0; i < numBusinessTypes && i < kMaxBusinessTypes; ++i)
        items.add(businessTypesPlural[i]);
    return items;
}

TStringBlock regionChoices() {
    bool seen[kMaxRegions] = {};
    TStringBlock items;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (r->state < 0 || r->state >= kNumStates)
            continue;
        int region = statesToRegions[r->state];
        if (region < 0 || region >= numRegions || region >= kMaxRegions || seen[region])
            continue;
        seen[region] = true;
        items.add(regions[region]);
    }
    return items;
}

TStringBlock stateChoices() {
    bool seen[kNumStates] = {};
    TStringBlock items;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (r->state < 0 || r->state >= kNumStates || seen[r->state])
            continue;
        seen[r->state] = true;
        items.add(states[r->state]);
    }
    return items;
}

TStringBlock cityChoices() {
    return cityChoices(countByCity());
}

TStringBlock cityChoices(const TTextCounts& cities) {
    TStringBlock items;
    const auto texts = cities.inChainOrder();
    items.reserve(texts.size());
    for (const auto& [text, count] : texts)
        items.add(text);
    return items;
}

namespace {

// The names of one thread's stretches of the chain, stored in an arena of
// its own and put in their places among all of them: stretch k of the walk
// begins at place k * kSelectionMarkSpacing of the chain.
class TNameCollector {
  public:
    explicit TNameCollector(std::vector<TStringItem>& items) : items_(&items) {}
    // A copy starts empty: copies are made of empty collectors only.
    TNameCollector(const TNameCollector& other) : items_(other.items_) {}
    TNameCollector& operator=(const TNameCollector& other) {
        if (this == &other)
            return *this;
        items_ = other.items_;
        arena_.clear();
        position_ = 0;
        overflow_ = false;
        return *this;
    }

    static constexpr size_t field() { return offsetof(rec, name); }
    static constexpr size_t span() { return sizeof(rec::name); }

    void startStretch(size_t, uint32_t position) { position_ = position; }
    void add(const rec* r) {
        if (position_ >= items_->size()) {
            overflow_ = true;
            return;
        }
        (*items_)[position_++] =
            arena_.store(std::string_view(r->name, strnlen(r->name, sizeof r->name)));
    }

    TStringArena& arena() { return arena_; }
    // The place after the last name it put, or none it put past the room.
    size_t end() const { return position_; }
    bool overflow() const { return overflow_; }

  private:
    std::vector<TStringItem>* items_;
    TStringArena arena_;
    size_t position_ = 0;
    bool overflow_ = false;
};

// The names on the calling thread, for a short chain.
TStringBlock namesInTurn() {
    TStringBlock items;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        items.add(std::string_view(r->name, strnlen(r->name, sizeof r->name)));
    return items;
}

} // namespace

TStringBlock nameChoices() {
    std::vector<const rec*> marks = selectionMarks();
    if (marks.empty())
        marks = chainwalk::markChain();
    const size_t room = marks.size() * kSelectionMarkSpacing;
    if (chainwalk::threads() < 2 || room <= kCountThreadsFrom)
        return namesInTurn();
    std::vector<TStringItem> items(room);
    std::vector<TNameCollector> threads(chainwalk::threads(), TNameCollector(items));
    if (chainwalk::countChain(threads, [](size_t) {}) == 1)
        return namesInTurn();
    size_t total = 0;
    for (const TNameCollector& c : threads) {
        // The chain grew past its marks while it was walked again.
        if (c.overflow())
            return namesInTurn();
        total = std::max(total, c.end());
    }
    items.resize(total);
    std::vector<TStringArena> arenas;
    for (TNameCollector& c : threads)
        arenas.push_back(std::move(c.arena()));
    return TStringBlock(std::move(items), std::move(arenas));
}

char delimiterCode(const char* text) {
    if (std::strcmp(text, "tab") == 0)
        return 't';
    if (std::strcmp(text, "newline") == 0)
        return 'n';
    if (std::strcmp(text, "space") == 0)
        return 's';
    return 'c';
}
