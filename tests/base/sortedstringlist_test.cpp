// The order of sorted list boxes and its bulk operations.
#include "base/sortedstringlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using TStrings = std::vector<std::string>;

// The reference that the bulk operations are measured against: each text goes in through insert,
// whose placing is pinned down by AnAddedItemGoesAfterItsEquals.
TSortedStringList oneByOne(const TStrings& texts) {
    TSortedStringList list;
    for (const std::string& t : texts) {
        list.insert(t);
    }
    return list;
}

// Texts with many that are equal without regard to case.
TStrings mixedTexts(unsigned seed, int count) {
    // The accented letters are octal escapes because these end after three digits; a hex escape
    // would also take in the c that follows, which is a hex digit.
    static const TStrings stems = {"clubs",    "Clubs",    "CLUBS", "bars", "Bars", "b",
                                   "\311cole", "\351cole", "zed",   "",     "a-b",  "ab"};
    // The same seed gives the same texts again within a run, so a test may call this twice and
    // compare the results.
    std::mt19937 random(seed);
    TStrings out;
    for (int i = 0; i < count; ++i) {
        out.push_back(stems[random() % stems.size()] + std::to_string(random() % 3));
        // Mark each item so that equal texts can be told apart.
        out.back() += std::string(1, static_cast<char>(' ' + i % 64));
    }
    return out;
}

} // namespace

TEST(TSortedStringListTest, ComparesWithoutRegardToCase) {
    // The accented strings are split after the escape, since a hex escape runs on through every
    // hex digit and would swallow the C of COLE. The multiplication sign 0xD7 and 0xF7 lie 0x20
    // apart, as a capital and its small letter do, yet must not compare equal.
    struct Case {
        const char* name;
        std::string a, b;
        int sign;
    } cases[] = {
        {"same letters in other case", "Clubs", "cLUBS", 0},
        {"accented capital and small",
         "\xC9"
         "COLE",
         "\xE9"
         "cole",
         0},
        {"S caron", "\x8A", "\x9A", 0},
        {"Y diaeresis", "\x9F", "\xFF", 0},
        {"the multiplication sign is no letter", "\xD7", "\xF7", -1},
        {"a letter before the next", "apple", "Banana", -1},
        {"shorter prefix first", "Club", "clubs", -1},
        {"empty first", "", "a", -1},
        {"punctuation by its code", "a-b", "ab", -1},
        {"high bytes after ASCII", "z", "\xE9", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ab = TSortedStringList::compare(c.a, c.b);
        const int ba = TSortedStringList::compare(c.b, c.a);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1; swapping the
        // arguments must then give the opposite sign.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
    }
}

TEST(TSortedStringListTest, AnAddedItemGoesAfterItsEquals) {
    TSortedStringList list;
    EXPECT_EQ(list.insert("clubs"), 0);
    EXPECT_EQ(list.insert("Bars"), 0);
    // Bars and clubs hold places 0 and 1, so the equal spelling lands behind clubs at 2.
    EXPECT_EQ(list.insert("CLUBS"), 2);
    EXPECT_EQ(list.insert("Clubs"), 3);
    // This goes behind Bars at 1 and moves the three spellings of clubs to 2, 3 and 4, which is
    // why erase(2) below removes the first of them.
    EXPECT_EQ(list.insert("bars"), 1);
    EXPECT_EQ(list.strings(), (TStrings{"Bars", "bars", "clubs", "CLUBS", "Clubs"}));
    list.erase(2);
    EXPECT_EQ(list.strings(), (TStrings{"Bars", "bars", "CLUBS", "Clubs"}));
}

TEST(TSortedStringListTest, BulkFillGivesTheOrderOfAddingOneByOne) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const TStrings before = mixedTexts(seed, 40);
        const TStrings added = mixedTexts(seed + 100, 300);
        TSortedStringList bulk = oneByOne(before);
        TSortedStringList single = oneByOne(before);
        const int tracked = 17;
        // The text is copied before the fill, so that the check at the end does not depend on the
        // list's contents after it.
        const std::string trackedText(bulk.at(tracked));
        int singleTracked = tracked;
        for (const std::string& t : added) {
            // An item inserted at or before the followed place pushes it down by one: with the
            // place at 17, an insertion at 17 makes it 18, while one at 18 leaves it alone.
            if (single.insert(t) <= singleTracked) {
                ++singleTracked;
            }
        }
        const int newTracked = bulk.insertAll(TStringBlock(added), tracked);
        EXPECT_EQ(bulk.strings(), single.strings());
        EXPECT_EQ(newTracked, singleTracked);
        EXPECT_EQ(bulk.at(newTracked), trackedText);
    }
    TSortedStringList empty;
    // With no place given to follow, the result is -1.
    EXPECT_EQ(empty.insertAll(TStringBlock(mixedTexts(9, 50))), -1);
    EXPECT_EQ(empty.strings(), oneByOne(mixedTexts(9, 50)).strings());
}

TEST(TSortedStringListTest, MoveAllGivesTheOrderOfMovingTheFirstItemAgainAndAgain) {
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        TSortedStringList source = oneByOne(mixedTexts(seed, 200));
        TSortedStringList target = oneByOne(mixedTexts(seed + 50, 60));
        // The slow model needs its own copies, taken before moveAllTo empties the source and
        // changes the target.
        TSortedStringList slowSource = source;
        TSortedStringList slowTarget = target;
        int slowTracked = 30;
        // Taking the first item each time keeps equal items of the source in their order, and
        // insert puts them behind the equals already in the target.
        while (!slowSource.empty()) {
            if (slowTarget.insert(slowSource.at(0)) <= slowTracked) {
                ++slowTracked;
            }
            slowSource.erase(0);
        }
        const int tracked = source.moveAllTo(target, 30);
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(target.strings(), slowTarget.strings());
        EXPECT_EQ(tracked, slowTracked);
    }
    // Moving a list into itself must neither lose nor double its items, and the followed place
    // stays where it was.
    TSortedStringList a = oneByOne({"x", "y"});
    EXPECT_EQ(a.moveAllTo(a, 1), 1);
    EXPECT_EQ(a.size(), 2);
}

TEST(TSortedStringListTest, BulkFillOfPartlyOrderedTextsGivesTheOrderOfAddingOneByOne) {
    // The bulk sort works on the runs already in order: every shape of run
    // must give the order of adding one by one, equal items in arrival order.
    TStrings sorted, reversed, fewDescents;
    for (int i = 0; i < 300; ++i) {
        // Starting at 1000 keeps every number at four digits, so that text order is number order.
        sorted.push_back("n" + std::to_string(1000 + i));
    }
    reversed.assign(sorted.rbegin(), sorted.rend());
    fewDescents = sorted;
    // The places are 40, 110, 180 and 250. Each m text sorts before all the n texts, so it breaks
    // the order there and leaves five ascending runs.
    for (int i = 40; i < 300; i += 70) {
        fewDescents.insert(fewDescents.begin() + i, "m" + std::to_string(i));
    }
    TStrings equals;
    for (int i = 0; i < 60; ++i) {
        const char* spellings[] = {"Club", "club", "CLUB", "Bar", "bar"};
        // The trailing space, missing from every seventh text, splits each word into two groups:
        // "Club" equals "CLUB" but not "Club ".
        equals.push_back(spellings[i % 5] + std::string(i % 7 == 0 ? "" : " "));
    }
    TStrings runsOfEquals; // non-descending runs that restart at equal items
    for (int run = 0; run < 5; ++run) {
        for (const char* t : {"a", "B", "b", "C"}) {
            // Runs 0, 2 and 4 hold the same texts and so do 1 and 3, so equal items meet across
            // runs as well as within one, as B0 and b0 do.
            runsOfEquals.push_back(t + std::to_string(run % 2));
        }
    }
    // In the case with an odd number of runs, the texts split into e, then a d, then b c: three
    // runs, so joining them in pairs leaves one over.
    const struct Case {
        const char* name;
        TStrings texts;
    } cases[] = {
        {"empty", {}},
        {"one item", {"x"}},
        {"sorted", sorted},
        {"reversed", reversed},
        {"few descents", fewDescents},
        {"equal without regard to case", equals},
        {"runs of equal items", runsOfEquals},
        {"two runs, the second all before the first", {"c", "d", "a", "b"}},
        {"odd number of runs", {"e", "a", "d", "b", "c"}},
        {"mixed", mixedTexts(7, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSortedStringList bulk;
        bulk.insertAll(TStringBlock(c.texts));
        EXPECT_EQ(bulk.strings(), oneByOne(c.texts).strings());

        // Into a list that has items, following one of them.
        const TStrings before = {"b", "Club", "n1100", "zz"};
        TSortedStringList into = oneByOne(before);
        TSortedStringList single = oneByOne(before);
        // Place 2 is n1100. For the sorted texts it ends at 102: n1000 to n1099 go before it, and
        // the new n1100 goes behind its equal.
        int tracked = 2;
        for (const std::string& t : c.texts) {
            if (single.insert(t) <= tracked) {
                ++tracked;
            }
        }
        EXPECT_EQ(into.insertAll(TStringBlock(c.texts), 2), tracked);
        EXPECT_EQ(into.strings(), single.strings());
    }
}

// A fill large enough to be sorted in pieces on several threads gives the
// order of adding one by one: that of a stable sort, equal items in arrival
// order, whether the texts come mixed, nearly in order or in reverse.
TEST(TSortedStringListTest, LargeBulkFillSortedInPiecesKeepsTheOrderOfEqualItems) {
    TStrings mixed = mixedTexts(11, 150000);
    TStrings nearly;
    for (int i = 0; i < 150000; ++i) {
        // Dividing by 3 gives three neighbours one number in three spellings: items 3, 4 and 5 all
        // end in 100001. Every 997th item is thrown far out of place, as item 997 with 249003. The
        // added 100000 keeps all numbers at six digits, so text order matches number order.
        const char* spellings[] = {"Venue ", "venue ", "VENUE "};
        // In order but for every 997th, and case-equal neighbours in turn.
        const int n = i % 997 == 0 ? 150000 - i : i / 3;
        nearly.push_back(spellings[i % 3] + std::to_string(100000 + n));
    }
    TStrings reversed(nearly.rbegin(), nearly.rend());
    for (const TStrings* texts : {&mixed, &nearly, &reversed}) {
        TStrings expected = *texts;
        // The sort has to be stable: std::sort could swap spellings that compare equal, and the
        // exact comparison below would then fail for a correct list.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& a, const std::string& b) {
                             return TSortedStringList::less(a, b);
                         });
        TSortedStringList bulk;
        bulk.insertAll(TStringBlock(*texts));
        ASSERT_EQ(bulk.strings(), expected);
    }
}
