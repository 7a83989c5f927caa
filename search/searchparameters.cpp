// The search parameters, their reset, and the six filters of the selected chain.
#include "search/searchparameters.h"

#include "datastore/record.h"
#include "datastore/selectionmarker.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

// Holds the one current search and narrows the selected chain by it. Each filter supplies a test
// to a shared pass that relinks the chain in place through nextSelected, so filters run one after
// another combine as a logical and. Since a filter can only drop records, applying a search starts
// again from the full selection. The text filters read linked lists that the parameters own and
// the reset releases.
TSearchParameters searchParameters = {};

namespace {

// Narrows selectedRecordList to the records that pass; when none passes,
// nothing at all is written, so the chain stays as it was.
template <class Test> int32_t narrow(Test passes) {
    // A return of 0 does not mean an empty chain: the records selected before are still linked,
    // and a following filter works on them.
    rec* first = nullptr;
    rec* last = nullptr;
    int32_t count = 0;
    TSelectionMarker marker;
    for (rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (!passes(r))
            continue;
        marker.add(r);
        if (last) {
            // Relinking during the walk is sound because last always stands before r, so the link
            // the loop reads next is still the old one.
            last->nextSelected = r;
        } else {
            first = r;
        }
        last = r;
        ++count;
    }
    if (last) {
        // The last record kept may still point to rejected ones behind it, so its link has to be
        // cut.
        last->nextSelected = nullptr;
        selectedRecordList = first;
        marker.keep();
    }
    return count;
}

int32_t narrowByTable(const int16_t* table, int size, int16_t rec::*index) {
    return narrow([&](const rec* r) {
        int16_t i = r->*index;
        // The range test comes first, so an index such as -1 or size rejects the record without
        // reading outside the table.
        return i >= 0 && i < size && table[i] != 0;
    });
}

// Exact, case-sensitive equality of a record's text with any value of the
// list. Long lists are looked up through a hash set; the result is the
// same as comparing with every node.
template <size_t W> int32_t narrowByText(const n* list, char (rec::*field)[W]) {
    size_t length = 0;
    // Counting stops at nine, so a long list is not walked whole just to choose the method: 8
    // nodes are compared directly, 9 go through the set.
    for (const n* node = list; node && length <= 8; node = node->next)
        ++length;
    if (length <= 8) {
        return narrow([&](const rec* r) {
            for (const n* node = list; node; node = node->next) {
                if (std::strcmp(r->*field, node->value) == 0)
                    return true;
            }
            return false;
        });
    }
    // The views point into the nodes, so the list must stay unchanged until the pass ends.
    std::unordered_set<std::string_view> values;
    for (const n* node = list; node; node = node->next)
        values.insert(node->value);
    return narrow([&](const rec* r) { return values.count(r->*field) != 0; });
}

} // namespace

int32_t filterByType(const int16_t* typeTable) {
    return narrowByTable(typeTable, kMaxBusinessTypes, &rec::businessType);
}

int32_t filterByMusicType(int32_t musicTypes) {
    // One shared bit is enough: with musicTypes 6, a record with 4 passes and one with 8 does not.
    return narrow([&](const rec* r) { return (r->musicTypes & musicTypes) != 0; });
}

int32_t filterByRegion(const int16_t* regionTable) {
    return narrowByTable(regionTable, kMaxRegions, &rec::region);
}

int32_t filterByState(const int16_t* stateTable) {
    return narrowByTable(stateTable, kNumStates, &rec::state);
}

int32_t filterByCity(const n* list) {
    return narrowByText(list, &rec::city);
}

int32_t filterByName(const n* list) {
    return narrowByText(list, &rec::name);
}

void freeNameList(n* list) {
    while (list) {
        // The link is read before the node that holds it is deleted.
        n* following = list->next;
        delete list;
        list = following;
    }
}

n* appendNode(n** head, n* tail, const char* value) {
    n* node = new n{};
    size_t len = std::strlen(value);
    if (len > sizeof node->value - 1)
        len = sizeof node->value - 1;
    std::memcpy(node->value, value, len);
    node->value[len] = '\0';
    node->next = nullptr;
    // Only tail decides where the node goes; a null tail overwrites *head, so it belongs to an
    // empty list.
    if (tail) {
        tail->next = node;
    } else {
        *head = node;
    }
    return node;
}

void applySearchParameters(int16_t flags) {
    selectAll();
    if (flags & kStageTypes)
        filterByType(searchParameters.typeSelected);
    if (flags & kStageMusic)
        filterByMusicType(searchParameters.musicTypes);
    if (flags & kStageName) {
        // Flags 0x31 filter by type and then by name; the city bit is passed over because name is
        // tested first.
        filterByName(searchParameters.nameList);
    } else if (flags & kStageCity) {
        filterByCity(searchParameters.cityList);
    } else if (flags & kStageState) {
        filterByState(searchParameters.stateSelected);
    } else if (flags & kStageRegion) {
        filterByRegion(searchParameters.regionSelected);
    }
}

void initializeSearchParameters() {
    std::memset(searchParameters.typeSelected, 0, sizeof searchParameters.typeSelected);
    std::memset(searchParameters.stateSelected, 0, sizeof searchParameters.stateSelected);
    std::memset(searchParameters.regionSelected, 0, sizeof searchParameters.regionSelected);
    freeNameList(searchParameters.cityList);
    searchParameters.cityList = nullptr;
    freeNameList(searchParameters.nameList);
    searchParameters.nameList = nullptr;
    searchParameters.musicTypes = 0;
}

int32_t countSelectedRecords() {
    int32_t count = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        ++count;
    return count;
}
