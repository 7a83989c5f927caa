// The choice lists of the wizard's list panels.
#include "search/choicelists.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {
// A loaded database's records lie side by side in the pool in the order of
// the chain, so the walks below ask for the memory of a record a little
// ahead of the one they read: the chain itself cannot tell the processor
// where it goes next. The hint is harmless where the guess is wrong.
constexpr uintptr_t kAhead = 24 * sizeof(rec);

inline void prefetchAhead(const rec* r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r) + kAhead;
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + sizeof(rec::name) - 1));
    __builtin_prefetch(reinterpret_cast<const void*>(at + offsetof(rec, nextSelected)));
}

} // namespace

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

TStringBlock nameChoices() {
    // Growing the block costs less than a walk to count the records first.
    TStringBlock items;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchAhead(r);
        items.add(std::string_view(r->name, strnlen(r->name, sizeof r->name)));
    }
    return items;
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
