// The values the list panels offer, drawn from the selected records.
#include "search/choicelists.h"

#include "base/parallel.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/recordcounts.h"
#include "search/searchparameters.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// One database line: business type, name, city, state; music type Pop.
std::string line(int type, const std::string& name, const std::string& city, int state) {
    return std::to_string(type) + "*" + name + "*1 Main St**" + city + "*" + std::to_string(state) +
           "*12345*555*555*0100****Desk*1*";
}

std::vector<std::string> sorted(const TStringBlock& block) {
    std::vector<std::string> v = block.strings();
    std::sort(v.begin(), v.end());
    return v;
}

// Keeps only the records of business type 0 selected.
void selectTypeZero() {
    int16_t types[kMaxBusinessTypes] = {1};
    filterByType(types);
}

using Strings = std::vector<std::string>;
} // namespace

TEST(ChoiceLists, RegionsOfSelectedRecordsOnceEach) {
    TDataDir dir;
    // Fixture: state i lies in region i % 4 (North, South, East, West).
    dir.writeDatabase({line(0, "A", "X", 0), line(0, "B", "X", 4), line(0, "C", "X", 1),
                       line(0, "D", "X", -1), line(0, "E", "X", 2), line(1, "F", "X", 3)});
    dir.load();
    selectTypeZero();
    EXPECT_EQ(sorted(regionChoices()), (Strings{"East", "North", "South"}));
}

TEST(ChoiceLists, RegionOutsideTheTableAddsNothing) {
    TDataDir dir;
    dir.writeDatabase({line(0, "A", "X", 5), line(0, "B", "X", 6), line(0, "C", "X", 7)});
    dir.load();
    statesToRegions[5] = -1;
    statesToRegions[6] = static_cast<int16_t>(numRegions); // one past the last region
    statesToRegions[7] = 19; // inside the array, outside the regions read
    EXPECT_TRUE(regionChoices().empty());
}

TEST(ChoiceLists, StatesByFullNameOnceEach) {
    TDataDir dir;
    dir.writeDatabase({line(0, "A", "X", 50), line(0, "B", "X", 3), line(0, "C", "X", 50),
                       line(0, "D", "X", -1), line(1, "E", "X", 7)});
    dir.load();
    selectTypeZero();
    EXPECT_EQ(sorted(stateChoices()), (Strings{"State03", "Wyoming"}));
}

TEST(ChoiceLists, CitiesAreDistinctExactlyAndWithCase) {
    TDataDir dir;
    dir.writeDatabase({line(0, "A", "Springfield", 1), line(0, "B", "SPRINGFIELD", 1),
                       line(0, "C", "Springfield", 2), line(0, "D", "Springfield ", 2),
                       line(0, "E", "Salem", 3), line(1, "F", "Dover", 3)});
    dir.load();
    selectTypeZero();
    EXPECT_EQ(sorted(cityChoices()),
              (Strings{"SPRINGFIELD", "Salem", "Springfield", "Springfield "}));
}

TEST(ChoiceLists, NamesOncePerRecord) {
    TDataDir dir;
    dir.writeDatabase({line(0, "The Club", "X", 1), line(0, "The Club", "Y", 2),
                       line(0, "Agency", "X", 1), line(1, "Radio", "X", 1)});
    dir.load();
    selectTypeZero();
    EXPECT_EQ(sorted(nameChoices()), (Strings{"Agency", "The Club", "The Club"}));
}

TEST(ChoiceLists, EmptySelectionOffersNothing) {
    TDataDir dir;
    dir.load(); // no database file: no records
    EXPECT_TRUE(regionChoices().empty());
    EXPECT_TRUE(stateChoices().empty());
    EXPECT_TRUE(cityChoices().empty());
    EXPECT_TRUE(nameChoices().empty());
}

TEST(ChoiceLists, BusinessTypesArePluralNames) {
    TDataDir dir;
    dir.load();
    Strings types = businessTypeChoices().strings();
    ASSERT_EQ(types.size(), 5u);
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i], businessTypesPlural[i]);
}

TEST(ChoiceLists, DelimiterCodes) {
    struct Case {
        const char* name;
        const char* text;
        char code;
    } cases[] = {
        {"comma", "comma", 'c'},       {"newline", "newline", 'n'},     {"tab", "tab", 't'},
        {"space", "space", 's'},       {"empty text", "", 'c'},         {"other case", "Tab", 'c'},
        {"unknown", "semicolon", 'c'}, {"trailing blank", "tab ", 'c'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delimiterCode(c.text), c.code) << c.name;
}

// A chain long enough to be walked on several threads, narrowed by a
// filter and then changed by hand: the names come once per record in chain
// order, the cities once each in the order the chain first has them.
TEST(ChoiceLists, LongChainsKeepTheOrderOfTheRecords) {
    TDataDir dir;
    std::vector<std::string> lines;
    const char* const cities[] = {"Salem", "Dover", "salem", "Austin", "Dover ", "Reno"};
    for (int i = 0; i < 90000; ++i) {
        // Cities first met at different depths of the chain.
        const int city = i < 30000 ? i % 3 : i % 6;
        lines.push_back(
            line(i % 3 == 2 ? 1 : 0, "Club " + std::to_string(1000000 - i), cities[city], i % 5));
    }
    dir.writeDatabase(lines);
    dir.load();
    auto expectChainOrder = [] {
        Strings names, firstCities;
        for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
            names.emplace_back(r->name);
            if (std::find(firstCities.begin(), firstCities.end(), r->city) == firstCities.end())
                firstCities.emplace_back(r->city);
        }
        for (unsigned threads : {1u, 3u, 8u}) {
            parallel::setThreadCount(threads);
            EXPECT_EQ(nameChoices().strings(), names) << threads << " threads";
            EXPECT_EQ(cityChoices().strings(), firstCities) << threads << " threads";
        }
        parallel::setThreadCount(0);
    };
    expectChainOrder();
    selectTypeZero();
    expectChainOrder();
    // Every third record of the filtered chain taken out by hand.
    std::vector<rec*> kept;
    int i = 0;
    for (rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (i++ % 3 != 0)
            kept.push_back(r);
    }
    selectedRecordList = kept.front();
    for (size_t k = 0; k < kept.size(); ++k)
        kept[k]->nextSelected = k + 1 < kept.size() ? kept[k + 1] : nullptr;
    expectChainOrder();
}
