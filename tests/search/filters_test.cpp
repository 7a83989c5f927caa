// The six filters of the selected chain.
#include "datastore/database.h"
#include "search/searchparameters.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records: name, city, state, type, music.
class FilterTest : public ::testing::Test {
  protected:
    // Music values are sets of bits: 3 shares a bit with both 1 and 2, while 16 and 65536 stand
    // alone. Two names and two cities occur twice, and one city also differs by case and by a
    // trailing blank, so a loose comparison would change the counts.
    void SetUp() override {
        dir_.writeDatabase({
            recordLine(0, "Alpha", "Springfield", 1, 1),    // region 1
            recordLine(1, "Beta", "SPRINGFIELD", 2, 2),     // region 2
            recordLine(2, "Gamma", "Dover", -1, 3),         // no state
            recordLine(1, "Delta", "Springfield ", 50, 16), // trailing blank
            recordLine(4, "Alpha", "Dover", 5, 65536),      // region 1
        });
        dir_.load();
    }

    // Walks the chain through nextSelected, so the result shows the order as well as the members.
    // The city is added because two records are named Alpha.
    static std::vector<std::string> selected() {
        std::vector<std::string> v;
        for (rec* r = selectedRecordList; r; r = r->nextSelected)
            v.push_back(std::string(r->name) + "/" + r->city);
        return v;
    }

    // appendNode returns the new last node, which the next call takes as its tail; with no values
    // the list is null. A test that keeps the list to itself releases it with freeNameList.
    static n* list(std::initializer_list<const char*> values) {
        n* head = nullptr;
        n* tail = nullptr;
        for (const char* v : values)
            tail = appendNode(&head, tail, v);
        return head;
    }

    TDataDir dir_;
};

TEST_F(FilterTest, TablesPassOnlyFlaggedInRangeIndexes) {
    int16_t types[kMaxBusinessTypes] = {};
    types[1] = 1;
    EXPECT_EQ(filterByType(types), 2);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Beta/SPRINGFIELD", "Delta/Springfield "}));

    // A filter narrows the chain it finds, so the whole selection is restored before an
    // independent check.
    selectAll();
    int16_t states[kNumStates] = {};
    for (auto& s : states)
        s = 1;
    EXPECT_EQ(filterByState(states), 4) << "a record without a state passes no state filter";

    selectAll();
    int16_t regionsTable[kMaxRegions] = {};
    regionsTable[1] = 7; // any nonzero value chooses
    // The states 1 and 5 both lie in region 1, which gives the two records named Alpha.
    EXPECT_EQ(filterByRegion(regionsTable), 2);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Alpha/Springfield", "Alpha/Dover"}));
}

TEST_F(FilterTest, MusicTypesShareABit) {
    // No record shares a bit with an empty set. The chain stays as it was, so the next filter
    // still finds all five records without a new selectAll.
    EXPECT_EQ(filterByMusicType(0), 0);
    EXPECT_EQ(filterByMusicType(0x10000), 1);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Alpha/Dover"}));
    selectAll();
    // The mask 0x3 meets the values 1, 2 and 3 but not 16 or 65536, so three records pass.
    EXPECT_EQ(filterByMusicType(0x3), 3);
}

TEST_F(FilterTest, NoMatchLeavesTheChainUntouched) {
    int16_t types[kMaxBusinessTypes] = {};
    types[1] = 1;
    filterByType(types);
    // Beta and Delta are left at this point. Their links are kept to show that a filter without a
    // match changes neither the head nor the links behind it.
    rec* head = selectedRecordList;
    rec* second = head->nextSelected;
    rec* secondNext = second->nextSelected;
    int16_t none[kMaxBusinessTypes] = {};
    // The result 0 means that nothing matched, not that the chain is now empty. The second call
    // shows that repeating it does no harm.
    EXPECT_EQ(filterByType(none), 0);
    EXPECT_EQ(filterByType(none), 0);
    EXPECT_EQ(selectedRecordList, head);
    EXPECT_EQ(head->nextSelected, second);
    EXPECT_EQ(second->nextSelected, secondNext);
}

TEST_F(FilterTest, OnlyTheLastPassingBecomesTheHead) {
    n* names = list({"Alpha"});
    int16_t types[kMaxBusinessTypes] = {};
    types[4] = 1;
    // Type 4 belongs to the last record alone, so the head has to move past four records that
    // fail.
    EXPECT_EQ(filterByType(types), 1);
    EXPECT_EQ(selectedRecordList->next, nullptr);
    EXPECT_EQ(selectedRecordList->nextSelected, nullptr);
    selectAll();
    int16_t all[kMaxBusinessTypes] = {1, 1, 1, 1, 1};
    EXPECT_EQ(filterByType(all), 5) << "every record passes: the chain stays whole";
    freeNameList(names);
}

// The table filters read only inside their table: the entries around it
// are set, so a read before or after it would let a record pass.
TEST_F(FilterTest, IndexesOutsideTheTablePassNoTableFilter) {
    struct Case {
        const char* name;
        int16_t index;
    };
    const Case cases[] = {{"none", -1},        {"below the table", -2}, {"just past it", 20},
                          {"far past it", 25}, {"largest", INT16_MAX},  {"smallest", INT16_MIN}};
    // The table of 20 entries has one extra entry on each side. Index -1 would read the first
    // element and index 20 the last, and both are set, so a missing range check would let the
    // record pass.
    int16_t guarded[22];
    std::fill(std::begin(guarded), std::end(guarded), int16_t{1});
    const int16_t* table = guarded + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gamma is the third record of the full list. It is reached through next, because the
        // filter takes it out of the selected chain in each round.
        rec* gamma = recordList->next->next;
        gamma->businessType = c.index;
        // Brings Gamma back into the chain after the previous round.
        selectAll();
        EXPECT_EQ(filterByType(table), 4);
        EXPECT_EQ(selected(), (std::vector<std::string>{"Alpha/Springfield", "Beta/SPRINGFIELD",
                                                        "Delta/Springfield ", "Alpha/Dover"}));
    }
}

TEST_F(FilterTest, ARecordWithoutARegionPassesNoRegionFilter) {
    rec* gamma = recordList->next->next;
    ASSERT_EQ(gamma->region, -1) << "a record without a state has no region";
    int16_t guarded[kMaxRegions + 2] = {};
    int16_t* regions = guarded + 1;
    guarded[0] = 1; // the entry a read at -1 would find
    // Regions 1 and 2 are those of the other four records. The last entry is set as well, so
    // neither end of the table could hide a read for Gamma's -1.
    regions[1] = regions[2] = regions[kMaxRegions - 1] = 1;
    EXPECT_EQ(filterByRegion(regions), 4);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Alpha/Springfield", "Beta/SPRINGFIELD",
                                                    "Delta/Springfield ", "Alpha/Dover"}));
}

// Every link of every record, chained or not, as a filter found it.
TEST_F(FilterTest, AFilterEveryRecordPassesWritesNoLinkDifferently) {
    int16_t types[kMaxBusinessTypes] = {};
    types[0] = types[1] = types[4] = 1;
    // Takes out Gamma, the one record of type 2, so that the comparison below also covers a record
    // outside the chain.
    ASSERT_EQ(filterByType(types), 4);
    auto links = [] {
        // The first pair holds the head of the chain; the others pair each record of the full list
        // with its nextSelected, whether it is selected or not.
        std::vector<std::pair<const rec*, const rec*>> v{{nullptr, selectedRecordList}};
        for (const rec* r = recordList; r; r = r->next)
            v.emplace_back(r, r->nextSelected);
        return v;
    };
    const auto before = links();
    // The mask covers bits 0 to 16 and so meets the value of each record still in the chain.
    EXPECT_EQ(filterByMusicType(0x1FFFF), 4);
    EXPECT_EQ(links(), before);
    int16_t states[kNumStates] = {};
    states[1] = states[2] = states[5] = states[50] = 1;
    EXPECT_EQ(filterByState(states), 4);
    EXPECT_EQ(links(), before);
    // The names are listed in another order than the chain has them, which must not reorder the
    // records.
    n* names = list({"Delta", "Beta", "Alpha"});
    EXPECT_EQ(filterByName(names), 4);
    EXPECT_EQ(links(), before);
    freeNameList(names);
}

TEST_F(FilterTest, TextsCompareExactly) {
    n* cities = list({"Springfield"});
    // Neither the spelling in capitals nor the one with a trailing blank counts as the same city.
    EXPECT_EQ(filterByCity(cities), 1);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Alpha/Springfield"}));
    selectAll();
    n* names = list({"Alpha", "Delta"});
    // Alpha matches two records and Delta one.
    EXPECT_EQ(filterByName(names), 3);
    selectAll();
    EXPECT_EQ(filterByName(nullptr), 0) << "an empty list lets no record pass";
    freeNameList(cities);
    freeNameList(names);
    // A null list is accepted and nothing is released.
    freeNameList(nullptr);
}

TEST_F(FilterTest, LongListsGiveTheSameResult) {
    // Enough values to take the hashed path.
    n* names =
        list({"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "Gamma", "Beta", "beta"});
    EXPECT_EQ(filterByName(names), 2);
    // The records come in chain order, Beta before Gamma, although the list names Gamma first. The
    // value "beta" matches nothing, since case counts here too.
    EXPECT_EQ(selected(), (std::vector<std::string>{"Beta/SPRINGFIELD", "Gamma/Dover"}));
    freeNameList(names);
}

TEST_F(FilterTest, ApplyRunsOnlyTheLastLocationStage) {
    TSearchParameters& sp = searchParameters;
    // The values are chosen so that each location stage gives a different result: name gives the
    // two Alphas, city the two in Dover, state 2 Beta, and region 2 Beta and Delta.
    for (int i = 0; i < 5; ++i)
        sp.typeSelected[i] = 1;
    sp.musicTypes = 0x1FFFF;
    sp.nameList = list({"Alpha"});
    sp.cityList = list({"Dover"});
    sp.stateSelected[2] = 1;
    sp.regionSelected[2] = 1;

    struct Case {
        int16_t flags;
        std::vector<std::string> expected;
    };
    // The location bits are region 0x04, state 0x08, city 0x10 and name 0x20, and the highest one
    // set decides. With 0x1C the city alone counts, so Gamma passes although it has neither state
    // nor region. Flags of 0x00 leave all five records selected.
    const Case cases[] = {
        {0x00,
         {"Alpha/Springfield", "Beta/SPRINGFIELD", "Gamma/Dover", "Delta/Springfield ",
          "Alpha/Dover"}},
        {0x3C, {"Alpha/Springfield", "Alpha/Dover"}},
        {0x1C, {"Gamma/Dover", "Alpha/Dover"}},
        {0x0C, {"Beta/SPRINGFIELD"}},
        {0x04, {"Beta/SPRINGFIELD", "Delta/Springfield "}},
        {0x21, {"Alpha/Springfield", "Alpha/Dover"}},
    };
    for (const auto& c : cases) {
        // No selectAll is needed between the cases, as each call starts again from the full list:
        // Gamma is back in the third case after being left out of the second.
        applySearchParameters(c.flags);
        EXPECT_EQ(selected(), c.expected) << c.flags;
    }
    // Types without music types: the music set is not looked at.
    sp.musicTypes = 0;
    applySearchParameters(0x01);
    EXPECT_EQ(selected().size(), 5u);
    // The parameters are global, so the choices made here are cleared before another test runs.
    initializeSearchParameters();
}

TEST(SearchParameters, InitializeKeepsFlagsAndDelimiters) {
    // This test has no data directory, so it resets the globals itself.
    resetCoreGlobals();
    TSearchParameters& sp = searchParameters;
    sp.searchFlags = 0x3F;
    sp.includeFlags = 0x1F;
    std::memcpy(sp.delimiters, "cnts", 4);
    sp.musicTypes = 5;
    // Setting the last entry of the state and region tables shows that the clearing reaches their
    // end.
    sp.typeSelected[3] = sp.stateSelected[kNumStates - 1] = sp.regionSelected[kMaxRegions - 1] = 1;
    n* tail = appendNode(&sp.cityList, nullptr, "A");
    appendNode(&sp.cityList, tail, std::string(80, 'z').c_str());
    // A value longer than 49 characters is cut: 80 were given and 49 are kept.
    EXPECT_EQ(std::strlen(sp.cityList->next->value), 49u);
    appendNode(&sp.nameList, nullptr, "B");
    // Clears the choices and both lists, while the flags and delimiters have to survive.
    initializeSearchParameters();
    EXPECT_EQ(sp.searchFlags, 0x3F);
    EXPECT_EQ(sp.includeFlags, 0x1F);
    EXPECT_EQ(std::memcmp(sp.delimiters, "cnts", 4), 0);
    EXPECT_EQ(sp.musicTypes, 0);
    EXPECT_EQ(sp.typeSelected[3], 0);
    EXPECT_EQ(sp.stateSelected[50], 0);
    EXPECT_EQ(sp.regionSelected[kMaxRegions - 1], 0);
    EXPECT_EQ(sp.cityList, nullptr);
    EXPECT_EQ(sp.nameList, nullptr);
}

TEST(Filters, CountsBeyondSixteenBits) {
    TDataDir dir;
    dir.load();
    rec* tail = nullptr;
    for (int i = 0; i < 70000; ++i) {
        rec* r = allocateRecord();
        initRecord(r);
        r->next = nullptr;
        r->businessType = 1;
        r->musicTypes = 1;
        (tail ? tail->next : recordList) = r;
        tail = r;
    }
    selectAll();
    int16_t types[kMaxBusinessTypes] = {};
    types[1] = 1;
    // A count kept in 16 bits would wrap around to 70000 - 65536 = 4464.
    EXPECT_EQ(filterByType(types), 70000);
}

} // namespace
