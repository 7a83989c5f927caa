// The counts beside each choice of the search panels, checked against
// running the panel's filter once per choice on generated records.
#include "search/recordcounts.h"

#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "datastore/selectionmarker.h"
#include "search/chainwalk.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "tools/gendata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The fixture reads its reference tables from the source tree, so these tests follow whatever the
// shipped tables hold.
const std::string kShipped = std::string(TOURBOOK_SOURCE_DIR) + "/data";

// Binary mode carries the line ends over unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string shippedFile(const char* name) {
    std::ifstream in(kShipped + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The selected chain, to be put back after a filter narrowed it.
std::vector<rec*> chain() {
    std::vector<rec*> v;
    for (rec* r = selectedRecordList; r; r = r->nextSelected)
        v.push_back(r);
    return v;
}

// Relinks the records in the order of the vector and ends the last one's link, so records left out
// fall off the chain. An empty vector gives an empty chain. Only the links are written; marks kept
// for an earlier chain are not touched.
void restore(const std::vector<rec*>& v) {
    selectedRecordList = v.empty() ? nullptr : v.front();
    for (size_t i = 0; i < v.size(); ++i)
        v[i]->nextSelected = i + 1 < v.size() ? v[i + 1] : nullptr;
}

// The number of records a filter keeps of the chain; the chain stays.
int32_t kept(const std::function<int32_t()>& filter) {
    // The copy has to be taken first, because the filter relinks the chain it narrows. Without the
    // restore, each later choice would be counted only among what the earlier ones left.
    const std::vector<rec*> before = chain();
    const int32_t left = filter();
    restore(before);
    return left;
}

// The caller owns the result and frees it with freeNameList.
n* single(const char* value) {
    n* head = nullptr;
    appendNode(&head, nullptr, value);
    return head;
}

// The filter runs inside kept, so the caller may be in the middle of walking the chain when it
// calls this.
int32_t keptByText(const char* text, bool city) {
    n* list = single(text);
    const int32_t left = kept([&] { return city ? filterByCity(list) : filterByName(list); });
    freeNameList(list);
    return left;
}

// Every panel's counts against its filter run once per choice.
void expectCountsMatchFilters() {
    // One count serves to the end of the function, because kept puts the chain back after each
    // filter.
    const int32_t selected = countSelectedRecords();
    const TIndexCounts types = countByBusinessType();
    EXPECT_EQ(types.total, selected);
    for (int t = 0; t < numBusinessTypes; ++t) {
        // The filter takes one flag per type id. The array has room for the most types there can
        // be, while the loop stops at the number loaded.
        int16_t table[kMaxBusinessTypes] = {};
        table[t] = 1;
        EXPECT_EQ(types.of(t), kept([&] { return filterByType(table); })) << "type " << t;
    }
    const TIndexCounts music = countByMusicType();
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        // Music types are bits of a mask, so one record can count under several of them. That is
        // why their counts are not compared with the number selected.
        EXPECT_EQ(music.of(bit), kept([&] { return filterByMusicType(1 << bit); }))
            << musicTypeName(bit);
    }
    const TIndexCounts regionCounts = countByRegion();
    for (int region = 0; region < numRegions; ++region) {
        int16_t table[kMaxRegions] = {};
        table[region] = 1;
        EXPECT_EQ(regionCounts.of(region), kept([&] { return filterByRegion(table); }))
            << regions[region];
    }
    const TIndexCounts stateCounts = countByState();
    for (int state = 0; state < kNumStates; ++state) {
        int16_t table[kNumStates] = {};
        table[state] = 1;
        EXPECT_EQ(stateCounts.of(state), kept([&] { return filterByState(table); }))
            << states[state];
    }
    // The city and name lists: every entry the panel would offer.
    const TTextCounts cities = countByCity();
    const TTextCounts names = countByName();
    EXPECT_EQ(cities.total(), selected);
    EXPECT_EQ(names.total(), selected);
    size_t cityEntries = 0;
    // The entry arrives as a string_view, which need not end in a zero, so it is copied to a
    // std::string before the filter gets it as a C string.
    cities.forEach([&](std::string_view city, int32_t count) {
        ++cityEntries;
        EXPECT_EQ(count, keptByText(std::string(city).c_str(), true)) << city;
    });
    // An entry visited twice or left out would make the two numbers differ.
    EXPECT_EQ(cityEntries, cities.distinct());
    int32_t namesSeen = 0;
    // The filter run inside this loop rewrites the nextSelected links, but kept has set them back
    // before r moves on.
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        // Checking every thirteenth name keeps the filter runs few.
        if (++namesSeen % 13 == 0) {
            EXPECT_EQ(names.of(r->name), keptByText(r->name, false)) << r->name;
        }
        // The chain holds at least the record just visited, so a 0 here means that its city was
        // lost from the counts.
        EXPECT_GE(cities.of(r->city), 1);
    }
    EXPECT_EQ(cities.of("no such city"), 0);
    // A text the chain lacks counts 0. This line relies on the generated records having no empty
    // name.
    EXPECT_EQ(names.of(""), 0);
}

// Gives each test the shipped reference tables and a generated set of records to select from.
class RecordCountsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tables must be in the directory before loadReferenceTables runs. If loading fails,
        // the assertion ends SetUp and the test body is skipped.
        for (const char* name :
             {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
            dir_.write(name, shippedFile(name));
        ASSERT_EQ(loadReferenceTables(), 1);
        gendata::generateDatabase(7, 3000);
    }
    TDataDir dir_;
};

// One way to narrow the full selection. The function returns void because one of the cases uses
// ASSERT_EQ, which compiles only in a function without a result.
struct TChainCase {
    const char* name;
    std::function<void()> narrow;
};

// Callers use the result directly as a table index, so the name must be one of the loaded types.
int16_t typeId(const char* name) {
    return getBusinessTypeID(name);
}

} // namespace

TEST_F(RecordCountsTest, EveryPanelCountsWhatItsFilterKeeps) {
    const TChainCase cases[] = {
        {"every record", [] {}},
        {"clubs and radio stations",
         [] {
             int16_t table[kMaxBusinessTypes] = {};
             table[typeId("Club")] = table[typeId("Radio Station")] = 1;
             filterByType(table);
         }},
        {"types then music types",
         [] {
             int16_t table[kMaxBusinessTypes] = {};
             table[typeId("Club")] = table[typeId("Promoter")] = 1;
             filterByType(table);
             // The second filter works on what the first one left, so the counts are checked on a
             // chain narrowed twice.
             filterByMusicType(gendata::kAltRock | gendata::kBlues);
         }},
        {"a few states",
         [] {
             int16_t table[kNumStates] = {};
             for (const char* s : {"TN", "OH", "OR", "MA"})
                 table[getStateIDAbbr(s)] = 1;
             filterByState(table);
         }},
        {"one city in several states",
         [] {
             n* list = single("Springfield");
             filterByCity(list);
             freeNameList(list);
         }},
        {"the NACA scheme",
         [] {
             // Nothing here switches back, so a case added after this one would run with scheme 1
             // still in use.
             ASSERT_EQ(switchRegionScheme(1), 1);
             // Chooses regions 0 and 2; the entries not listed are zero.
             int16_t table[kMaxRegions] = {1, 0, 1};
             filterByRegion(table);
         }},
    };
    for (const TChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full chain again, whatever the one before left.
        selectAll();
        c.narrow();
        // On an empty chain the comparisons would mostly read 0 against 0 and prove nothing.
        ASSERT_GT(countSelectedRecords(), 0);
        expectCountsMatchFilters();
    }
}

TEST_F(RecordCountsTest, CountsAfterABackStepAreThoseOfTheEarlierStages) {
    // Types, music types and states chosen; the city panel narrows, then
    // its back step re-applies the earlier stages.
    searchParameters.searchFlags = kStageTypes | kStageMusic | kStageState | kStageCity;
    searchParameters.typeSelected[typeId("Club")] = 1;
    searchParameters.typeSelected[typeId("Record Label")] = 1;
    // Sets bits 0 to 16, which are all the bits that name a music type.
    searchParameters.musicTypes = 0x1FFFF;
    for (const char* s : {"CA", "NY", "IL"})
        searchParameters.stateSelected[getStateIDAbbr(s)] = 1;
    // Only the first three stages run here. The city stage is in searchFlags but is carried out by
    // hand below, as the panel would do it.
    applySearchParameters(kStageTypes | kStageMusic | kStageState);
    const TTextCounts before = countByCity();
    const TIndexCounts statesBefore = countByState();
    n* list = single("Chicago");
    ASSERT_GT(filterByCity(list), 0);
    freeNameList(list);
    // The counts follow the narrowed chain, so one city is left.
    EXPECT_EQ(countByCity().distinct(), 1u);

    // The low four bits are the type, music, region and state stages. The city stage lies above
    // them, so the mask drops it and the chain is built again without Chicago.
    applySearchParameters(static_cast<int16_t>(searchParameters.searchFlags & 0xF));
    const TTextCounts after = countByCity();
    EXPECT_EQ(after.total(), before.total());
    EXPECT_EQ(after.distinct(), before.distinct());
    // These counts were taken before the chain was narrowed and rebuilt, so a result has to stay
    // readable across both.
    before.forEach([&](std::string_view city, int32_t count) { EXPECT_EQ(after.of(city), count); });
    EXPECT_EQ(countByState().count, statesBefore.count);
    expectCountsMatchFilters();
}

TEST(RecordCounts, EmptyChainAndTextsThatDifferOnlyInCase) {
    TDataDir dir;
    // The arguments are type, name, city, state and music bits. 0x10001 sets bits 0 and 16,
    // 0x7FFE0000 sets bits 17 to 30, and 2 sets bit 1. The third city ends in a space.
    dir.writeDatabase({recordLine(0, "Alpha", "Springfield", 1, 0x10001),
                       recordLine(1, "alpha", "SPRINGFIELD", -1, 0x7FFE0000),
                       recordLine(9, "Alpha", "Springfield ", 50, 2)});
    dir.load();
    const TTextCounts cities = countByCity();
    // Texts are told apart byte for byte, so a change of case or a trailing space makes a city of
    // its own.
    EXPECT_EQ(cities.distinct(), 3u);
    EXPECT_EQ(cities.of("Springfield"), 1);
    // The first and third records; "alpha" is counted separately.
    EXPECT_EQ(countByName().of("Alpha"), 2);
    const TIndexCounts music = countByMusicType();
    // Bits 17 to 31 name no type and count nowhere.
    EXPECT_EQ(music.of(0), 1);
    EXPECT_EQ(music.of(1), 1);
    EXPECT_EQ(music.of(16), 1);
    EXPECT_EQ(music.of(17), 0);
    // Type 9 lies outside the five types of the table, state -1 nowhere.
    EXPECT_EQ(countByBusinessType().of(9), 0);
    EXPECT_EQ(countByState().of(50), 1);

    // With no records left the chain is empty, and counting it must give zeros rather than fail.
    freeAllRecords();
    EXPECT_EQ(countByName().total(), 0);
    EXPECT_EQ(countByName().of("Alpha"), 0);
    EXPECT_EQ(countByState().total, 0);
}

TEST_F(RecordCountsTest, LargeChainCountsTheSameOnSeveralThreads) {
    // The expected numbers come from a plain walk of the chain into hash maps, independent of the
    // counting code and of its threads.
    gendata::generateDatabase(11, 70000);
    std::unordered_map<std::string, int32_t> names, cities;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        ++names[r->name];
        ++cities[r->city];
    }
    const TTextCounts nameCounts = countByName();
    const TTextCounts cityCounts = countByCity();
    // Equal numbers of texts rule out surplus entries, and the loops below then check each
    // expected one. They use ASSERT so that a fault stops at the first text instead of printing
    // thousands.
    EXPECT_EQ(nameCounts.distinct(), names.size());
    EXPECT_EQ(cityCounts.distinct(), cities.size());
    for (const auto& [name, count] : names)
        ASSERT_EQ(nameCounts.of(name), count) << name;
    for (const auto& [city, count] : cities)
        ASSERT_EQ(cityCounts.of(city), count) << city;
}

// Chains around the length from which the counts run on several threads,
// and past several of their pieces: every thread count gives the histogram
// of one thread, and an unsorted chain (the names no longer side by side)
// the same as a sorted one.
TEST_F(RecordCountsTest, ThreadCountsGiveTheSameHistograms) {
    // The longest fixed length below is the threshold plus 3 * 4096 + 7, that is 12295 more, so
    // 20000 extra records are enough for it.
    gendata::generateDatabase(13, static_cast<long>(kCountThreadsFrom) + 20000);
    std::vector<rec*> all = chain();
    // Copies the texts into strings of its own, so the result outlives the counts. Maps compare
    // without regard to order, so this checks the numbers and not the sequence.
    auto snapshot = [] {
        std::unordered_map<std::string, int32_t> byName, byCity;
        countByName().forEach([&](std::string_view t, int32_t c) { byName[std::string(t)] = c; });
        countByCity().forEach([&](std::string_view t, int32_t c) { byCity[std::string(t)] = c; });
        return std::vector<std::unordered_map<std::string, int32_t>>{byName, byCity};
    };
    // One below the threshold, on it and one above it, then a length that is no multiple of 4096,
    // then the whole chain.
    const size_t lengths[] = {kCountThreadsFrom - 1, kCountThreadsFrom, kCountThreadsFrom + 1,
                              kCountThreadsFrom + size_t(4096) * 3 + 7, all.size()};
    for (bool shuffled : {false, true}) {
        if (shuffled) {
            // A fixed interleaving: every other record, then the rest.
            std::vector<rec*> mixed;
            // Positions 0 1 2 3 4 become 1 3 0 2 4, so equal names that stood next to each other
            // are pulled far apart.
            for (size_t start : {size_t(1), size_t(0)}) {
                for (size_t i = start; i < all.size(); i += 2)
                    mixed.push_back(all[i]);
            }
            all = mixed;
        }
        for (size_t length : lengths) {
            SCOPED_TRACE(std::to_string(length) + (shuffled ? " shuffled" : " in order"));
            // Links only the first records of the order in hand; the rest drop off because the
            // last link is ended.
            restore(std::vector<rec*>(all.begin(), all.begin() + static_cast<long>(length)));
            // The one-thread result is taken anew for each length and order, and is what the other
            // thread counts are held against.
            parallel::setThreadCount(1);
            const auto one = snapshot();
            const TIndexCounts states = countByState(), music = countByMusicType();
            for (unsigned threads : {2u, 3u, 8u}) {
                parallel::setThreadCount(threads);
                EXPECT_EQ(snapshot(), one) << threads << " threads";
                const TTextCounts names = countByName();
                EXPECT_EQ(names.total(), static_cast<int32_t>(length));
                EXPECT_EQ(names.distinct(), one[0].size());
                for (const auto& [name, count] : one[0])
                    ASSERT_EQ(names.of(name), count) << name;
                EXPECT_EQ(countByState().count, states.count);
                EXPECT_EQ(countByMusicType().count, music.count);
            }
            // Without this, the last count set, 8, would stay in force for whatever runs next.
            parallel::setThreadCount(0);
        }
    }
}

namespace {

// Records of the given names and cities in the record pool, in this order
// in recordList, every one selected.
void makeRecords(const std::vector<std::string>& names, const std::vector<std::string>& cities) {
    freeAllRecords();
    // The records come as one block, so block + i is the i-th of them.
    rec* block = allocateRecordArray(names.size());
    rec* last = nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        rec* r = block + i;
        // Comes before the fields are set, so that everything not named below starts from its
        // initial value.
        initRecord(r);
        COPY_FIELD(r->name, names[i].c_str());
        // The cities repeat in turn, so their list may be shorter than the names but must not be
        // empty.
        COPY_FIELD(r->city, cities[i % cities.size()].c_str());
        // States run 0 to 6 in turn, so 70000 records put exactly 10000 in each. A later test
        // counts on that.
        r->state = static_cast<int16_t>(i % 7);
        r->next = nullptr;
        if (last) {
            last->next = r;
        } else {
            recordList = r;
        }
        last = r;
    }
    // Builds the selection from recordList, so it must follow the linking.
    selectAll();
}

// The reference for the counts: a plain walk of the selection, keyed by exact text.
std::unordered_map<std::string, int32_t> exactCounts(bool byCity) {
    std::unordered_map<std::string, int32_t> counts;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        ++counts[byCity ? r->city : r->name];
    return counts;
}

// Call this while the counted chain is still the selected one, because it walks that chain again
// to work out the expected order.
void expectTextCounts(const TTextCounts& counts,
                      const std::unordered_map<std::string, int32_t>& expected) {
    EXPECT_EQ(counts.distinct(), expected.size());
    std::unordered_map<std::string, int32_t> seen;
    counts.forEach([&](std::string_view text, int32_t count) {
        // emplace reports false when the text is already there, which catches one text returned as
        // two entries.
        EXPECT_TRUE(seen.emplace(std::string(text), count).second) << text << " twice";
    });
    EXPECT_EQ(seen, expected);
    for (const auto& [text, count] : expected)
        ASSERT_EQ(counts.of(text), count) << text;
    // Each text once, in the order in which the chain first has it.
    std::vector<std::string> firstSeen;
    std::unordered_map<std::string, int32_t> met;
    // Whether names or cities were counted is read off the first record: cities, if its city is
    // among the expected texts and its name is not. The two sets of texts must therefore not
    // overlap. Testing the total first keeps an empty chain from being dereferenced.
    const bool byCity = counts.total() > 0 && expected.count(selectedRecordList->city) &&
                        !expected.count(selectedRecordList->name);
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        const std::string text = byCity ? r->city : r->name;
        if (met.emplace(text, 0).second)
            firstSeen.push_back(text);
    }
    std::vector<std::string> inOrder;
    for (const auto& [text, count] : counts.inChainOrder())
        inOrder.emplace_back(text);
    EXPECT_EQ(inOrder, firstSeen);
}

std::string upper(std::string s) {
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Names in name order where texts the same but for case stand side by side
// in mixed order: across every place where the counting threads split the
// chain, and one group longer than a whole stretch. Each exact text counts
// its own records, once, wherever its runs fall.
TEST(RecordCounts, NamesTheSameButForCaseAcrossTheThreadsStretches) {
    // The spacing of the selection marks is taken as the length of a stretch, so multiples of it
    // are the places where threads may split the chain.
    const size_t s = kSelectionMarkSpacing;
    std::vector<std::string> names;
    for (size_t i = 0; i < 12 * s; ++i) {
        char text[32];
        // Each name stands twice in a row, and the padding to six digits makes text order the same
        // as number order.
        std::snprintf(text, sizeof text, "Venue %06zu", i / 2);
        names.emplace_back(text);
    }
    // Around each boundary the texts of one name in three spellings.
    for (size_t b = s; b < names.size(); b += s) {
        // The boundary lies between b - 1 and b. The plain spelling stands on both sides of it
        // with the upper case one in between, so its count must be joined from two stretches.
        const std::string base = names[b - 2];
        names[b - 2] = base;
        names[b - 1] = upper(base);
        names[b] = base;
        names[b + 1] = lower(base);
    }
    // A group from before the third stretch to past the fifth.
    const std::string joe = names[3 * s - 9];
    // The group is 2 * s + 18 names long and covers the boundaries at 3, 4 and 5 times s. A
    // stretch inside it begins and ends within the same name, so no thread can find the group's
    // edge in its own part.
    for (size_t i = 3 * s - 9; i < 5 * s + 9; ++i)
        names[i] = i % 3 == 0 ? upper(joe) : i % 3 == 1 ? joe : lower(joe);
    // Checks the setup: spellings that differ only in case must compare as equal, or the chain
    // would not be in name order.
    for (size_t i = 1; i < names.size(); ++i)
        ASSERT_LE(stringCompare(names[i - 1].c_str(), names[i].c_str()), 0) << i;
    makeRecords(names, {"Springfield"});
    const auto expected = exactCounts(false);
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        parallel::setThreadCount(threads);
        const TTextCounts counts = countByName();
        EXPECT_EQ(counts.total(), static_cast<int32_t>(names.size()));
        expectTextCounts(counts, expected);
        // This name is in the chain only as "Venue 000001", so the lookup must be exact about
        // case. The next line does the same for a mere beginning of a name.
        EXPECT_EQ(counts.of("VENUE 000001"), 0);
        EXPECT_EQ(counts.of("Venue"), 0);
    }
    parallel::setThreadCount(0);
    freeAllRecords();
}

// The counts walk the chain from marks that selectAll and the filters
// keep; a chain changed by hand since gives the same counts as a walk.
TEST(RecordCounts, MarksThatNoLongerFitTheChainAreNotTrusted) {
    std::vector<std::string> names;
    // All names differ and have six digits, 100000 to 169999, so they are in order.
    for (size_t i = 0; i < 70000; ++i)
        names.push_back("Club " + std::to_string(100000 + i));
    // Five exact texts, two pairs of which differ only by a trailing space or by case.
    makeRecords(names, {"Salem", "Dover", "Salem ", "dover", "Austin"});
    // Without marks to go stale, the rest of the test would show nothing.
    ASSERT_FALSE(selectionMarks().empty());
    std::vector<rec*> all;
    for (rec* r = selectedRecordList; r; r = r->nextSelected)
        all.push_back(r);
    // Changes the links alone, so the marks made by selectAll stay behind and describe the old
    // chain.
    auto relink = [](const std::vector<rec*>& v) {
        selectedRecordList = v.empty() ? nullptr : v.front();
        for (size_t i = 0; i < v.size(); ++i)
            v[i]->nextSelected = i + 1 < v.size() ? v[i + 1] : nullptr;
    };
    auto expectAsWalked = [] {
        expectTextCounts(countByName(), exactCounts(false));
        expectTextCounts(countByCity(), exactCounts(true));
        std::vector<int32_t> states(kNumStates, 0);
        // The states here are 0 to 6, so they can serve as an index unchecked.
        for (const rec* r = selectedRecordList; r; r = r->nextSelected)
            ++states[static_cast<size_t>(r->state)];
        EXPECT_EQ(countByState().count, states);
    };
    // The function gets its own copy of the full order and returns the new one, so the cases do
    // not affect each other.
    struct TChange {
        const char* name;
        std::function<std::vector<rec*>(std::vector<rec*>)> change;
    };
    const TChange changes[] = {
        {"one record taken out of the middle",
         [](std::vector<rec*> v) {
             // Every record after position 20000 moves up by one, so the later marks are off by
             // one.
             v.erase(v.begin() + 20000);
             return v;
         }},
        {"two records swapped",
         [](std::vector<rec*> v) {
             // The length stays at 70000, so comparing lengths alone would not reveal this change.
             std::swap(v[5000], v[60000]);
             return v;
         }},
        {"the tail cut short",
         [](std::vector<rec*> v) {
             // Marks past position 40000 now point to records that are no longer on the chain.
             v.resize(40000);
             return v;
         }},
        {"every other record",
         [](std::vector<rec*> v) {
             std::vector<rec*> half;
             for (size_t i = 0; i < v.size(); i += 2)
                 half.push_back(v[i]);
             return half;
         }},
    };
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.name);
        // Makes fresh marks for the full chain, so each change starts from marks that fit and then
        // breaks them.
        selectAll();
        relink(c.change(all));
        expectAsWalked();
        // The walk kept marks of the changed chain, which now fit it.
        expectAsWalked();
    }
    // A filter keeps the marks of the chain it leaves.
    selectAll();
    int16_t table[kNumStates] = {};
    table[2] = table[5] = 1;
    // States 2 and 5 hold 10000 records each.
    ASSERT_EQ(filterByState(table), 20000);
    // Rounds up: one mark for each stretch begun, including a last one that may be only partly
    // filled.
    EXPECT_EQ(selectionMarks().size(), (20000 + kSelectionMarkSpacing - 1) / kSelectionMarkSpacing);
    expectAsWalked();
    // This record has state 6 (69999 % 7), so the filter had already dropped it from the chain.
    // Releasing it must clear the marks all the same.
    releaseRecord(all.back());
    EXPECT_TRUE(selectionMarks().empty());
    freeAllRecords();
    EXPECT_TRUE(selectionMarks().empty());
}
