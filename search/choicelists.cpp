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
// its own.
class TNameCollector {
  public:
    TNameCollector() = default;
    // A copy starts empty: copies are made of empty collectors only.
    TNameCollector(const TNameCollector&) {}
    TNameCollector& operator=(const TNameCollector&) {
        arena_.clear();
        stretches_.clear();
        return *this;
    }

    static constexpr size_t field() { return offsetof(rec, name); }
    static constexpr size_t span() { return sizeof(rec::name); }

    void startStretch(size_t stretch, uint32_t) {
        stretches_.emplace_back(stretch, std::vector<TStringItem>());
        stretches_.back().second.reserve(kSelectionMarkSpacing);
    }
    void add(const rec* r) {
        stretches_.back().second.push_back(
            arena_.store(std::string_view(r->name, strnlen(r->name, sizeof r->name))));
    }

    TStringArena& arena() { return arena_; }
    std::vector<std::pair<size_t, std::vector<TStringItem>>>& stretches() { return stretches_; }

  private:
    TStringArena arena_;
    std::vector<std::pair<size_t, std::vector<TStringItem>>> stretches_;
};

} // namespace

TStringBlock nameChoices() {
    std::vector<TNameCollector> threads(chainwalk::threads());
    chainwalk::countChain(threads, [](size_t) {});
    std::vector<std::pair<size_t, std::vector<TStringItem>*>> stretches;
    size_t total = 0;
    for (TNameCollector& c : threads) {
        for (auto& [stretch, items] : c.stretches()) {
            stretches.emplace_back(stretch, &items);
            total += items.size();
        }
    }
    std::sort(stretches.begin(), stretches.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TStringItem> items;
    items.reserve(total);
    for (const auto& [stretch, part] : stretches)
        items.insert(items.end(), part->begin(), part->end());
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
