// The choice lists of the wizard's list panels.
#include "search/choicelists.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {
int32_t countSelected() {
    int32_t count = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        ++count;
    return count;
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
    // The views point into the records, which outlive this call.
    std::unordered_set<std::string_view> seen;
    seen.reserve(static_cast<size_t>(countSelected()));
    TStringBlock items;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        std::string_view city(r->city, strnlen(r->city, sizeof r->city));
        if (seen.insert(city).second)
            items.add(city);
    }
    return items;
}

TStringBlock nameChoices() {
    TStringBlock items;
    items.reserve(static_cast<size_t>(countSelected()));
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        items.add(std::string_view(r->name, strnlen(r->name, sizeof r->name)));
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
