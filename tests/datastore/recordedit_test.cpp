// The editor's core: the collation of names, insertion and unlinking, the
// name lookup, the checks and storing of an entry, the characters a field
// cannot hold, and the identity of the database file.
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> names() {
    std::vector<std::string> v;
    for (rec* r = recordList; r; r = r->next)
        v.push_back(r->name);
    return v;
}

// The record is not in the list yet. The test has to hand it to insertRecordInNameOrder or give it
// back with releaseRecord.
rec* newNamed(const char* name) {
    rec* r = allocateRecord();
    initRecord(r);
    COPY_FIELD(r->name, name);
    return r;
}

// Four records, already in name order, are loaded for each test. The changed mark and the
// remembered identity of the file are global and outlive a test, so TearDown resets both;
// otherwise one test's state would reach the next.
class TRecordEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data.writeDatabase({recordLine(1, "Ace", "", -1, 1), recordLine(1, "Blue Door", "", -1, 1),
                            recordLine(1, "Blue Note", "", -1, 1),
                            recordLine(1, "Zed", "", -1, 1)});
        data.load();
        // The lookups are prepared after each load, because loading replaces the records that they
        // refer to.
        prepareRecordLookups();
    }
    void TearDown() override {
        clearDatabaseChanged();
        forgetDatabaseFile();
    }
    TDataDir data;
};

} // namespace

TEST(StringCompare, OrdersOthersBeforeDigitsBeforeLettersIgnoringCase) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABC", 0},       {"", "", 0},
        {"AB", "ABC", -1},       {"ABC", "AB", 1},
        {"", "A", -1},           {" Club", "1 Club", -1}, // a blank before a digit
        {"!Club", "9Club", -1},                           // punctuation before a digit
        {"9Club", "AClub", -1},                           // a digit before a letter
        {"Zed", "0", 1},         {"a", "B", -1},          // letters without regard to case
        {"b", "A", 1},           {"1", "2", -1},
        {"_", "a", -1},    // '_' lies between the capitals and the small letters
        {"[", "!", 1},     // two others by value
        {"\xE9", "!", -1}, // 0xE9 is a negative byte: below every ASCII character
        {"\xE9", "\x80", 1},     {"a\xE9", "A", 1},
        {"Caf\xE9", "Cafe", -1},
    };
    // Worked rows: "Caf\xE9" and "Cafe" agree for three characters, then a byte that is neither
    // digit nor letter meets a letter, which gives -1. As signed bytes 0xE9 is -23 and 0x80 is
    // -128, so the first is the greater.
    for (const auto& c : cases) {
        EXPECT_EQ(stringCompare(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the arguments must turn the sign round, which an ordering needs to be
        // consistent. Equal pairs stay 0.
        EXPECT_EQ(stringCompare(c.b, c.a), -c.expected) << "reversed";
    }
}

// An equal name stops the walk too, so the new record lands in front of it: "blue door" passes
// "Ace", compares as 0 with "Blue Door" and goes in at index 1. "Blue" is shorter than "Blue Door"
// and therefore sorts before it.
TEST_F(TRecordEditTest, InsertionGoesBeforeTheFirstNameThatDoesNotSortBefore) {
    const struct {
        const char* name;
        std::vector<std::string> list;
    } cases[] = {
        {"blue door", {"Ace", "blue door", "Blue Door", "Blue Note", "Zed"}},
        {"Aaa", {"Aaa", "Ace", "Blue Door", "Blue Note", "Zed"}},
        {"Zzz", {"Ace", "Blue Door", "Blue Note", "Zed", "Zzz"}},
        {"Blue", {"Ace", "Blue", "Blue Door", "Blue Note", "Zed"}},
        {"1 Club", {"1 Club", "Ace", "Blue Door", "Blue Note", "Zed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the four loaded records again, since the insertion of the row
        // before is still in the list.
        data.load();
        prepareRecordLookups();
        insertRecordInNameOrder(newNamed(c.name));
        EXPECT_EQ(names(), c.list);
    }
}

TEST_F(TRecordEditTest, InsertionIntoAnEmptyListMakesTheHead) {
    freeAllRecords();
    prepareRecordLookups();
    rec* r = newNamed("Only");
    insertRecordInNameOrder(r);
    EXPECT_EQ(recordList, r);
    EXPECT_EQ(r->next, nullptr);
    // The lookup was prepared while the list was empty, so this shows that insertion brings it up
    // to date.
    EXPECT_EQ(findRecordByNamePrefix("O", 1), r);
}

TEST_F(TRecordEditTest, UnlinkingGivesThePredecessor) {
    const struct {
        const char* name;
        const char* predecessor; // "" for none
        std::vector<std::string> list;
    } cases[] = {
        {"Ace", "", {"Blue Door", "Blue Note", "Zed"}},
        {"Blue Note", "Blue Door", {"Ace", "Blue Door", "Zed"}},
        {"Zed", "Blue Note", {"Ace", "Blue Door", "Blue Note"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.load();
        prepareRecordLookups();
        rec* r = findRecordByNamePrefix(c.name, std::strlen(c.name));
        ASSERT_NE(r, nullptr);
        // Unlinking returns the record before, or null for the head, and does not free the record;
        // that is left to releaseRecord below.
        rec* before = unlinkRecord(r);
        EXPECT_EQ(before ? std::string(before->name) : std::string(), c.predecessor);
        // With "Blue Note" this could not hold if r->next still pointed to "Zed", whose
        // predecessor is now "Blue Door". So the unlinked record must no longer lead back into the
        // list.
        EXPECT_EQ(previousRecord(r->next), nullptr);
        releaseRecord(r);
        EXPECT_EQ(names(), c.list);
        // The lookup has to forget the record as well; otherwise it would hand out one that has
        // been released.
        EXPECT_EQ(findRecordByNamePrefix(c.name, std::strlen(c.name)), nullptr);
    }
}

// The lookup compares letters exactly, unlike the collation used for insertion: "b" finds nothing
// although "Blue Door" would sort as its equal in case. Among several matches the one nearest the
// head wins.
TEST_F(TRecordEditTest, NameLookupFindsTheFirstInListOrderCaseSensitively) {
    const struct {
        const char* prefix;
        const char* found; // "" for none
    } cases[] = {
        {"B", "Blue Door"}, {"Blue N", "Blue Note"}, {"Blue Note", "Blue Note"},
        {"b", ""},          {"Blue Notes", ""},      {"Z", "Zed"},
        {"Q", ""},
    };
    for (const auto& c : cases) {
        rec* r = findRecordByNamePrefix(c.prefix, std::strlen(c.prefix));
        EXPECT_EQ(r ? std::string(r->name) : std::string(), c.found) << c.prefix;
    }
    // Records added and renamed are found at once.
    rec* added = newNamed("Bar");
    // "Bar" goes between "Ace" and "Blue Door", which makes it the first match for "B".
    insertRecordInNameOrder(added);
    EXPECT_EQ(findRecordByNamePrefix("B", 1), added);
    TRecordEntry entry;
    entry.text[kEntryName] = "Quiet Room";
    entry.businessType = "Club";
    entry.musicTypes = 1;
    // The rename takes the record out of the matches for "B", which fall back to "Blue Door", and
    // puts it among those for "Q". An index kept by first letter or prefix would need both
    // updates.
    changeRecord(entry, added);
    EXPECT_EQ(findRecordByNamePrefix("B", 1)->name, std::string("Blue Door"));
    EXPECT_EQ(findRecordByNamePrefix("Q", 1), added);
    EXPECT_EQ(previousRecord(recordList->next), recordList);
}

TEST_F(TRecordEditTest, AnEntryIsStoredCutToItsWidthsWithItsLookups) {
    TRecordEntry entry;
    for (int f = 0; f < kEntryFieldCount; ++f)
        entry.text[f] = std::string(60, 'x');
    // The state is the one text that must be valid here, as it is turned into an index; sixty x's
    // would match no abbreviation.
    entry.text[kEntryState] = "A3";
    entry.businessType = "Promoter";
    // The highest and the lowest bit are set, so the value is negative as an int32_t. Both bits
    // must survive storing.
    entry.musicTypes = static_cast<int32_t>(0x80000001u);
    rec* r = newNamed("");
    storeEntry(entry, r);
    EXPECT_EQ(std::string(r->name), std::string(49, 'x'));
    EXPECT_EQ(std::string(r->city), std::string(24, 'x'));
    EXPECT_EQ(std::string(r->zip), std::string(10, 'x'));
    EXPECT_EQ(std::string(r->phoneArea), "xxx");
    EXPECT_EQ(std::string(r->faxNumber), "xxxx");
    EXPECT_EQ(std::string(r->contact), std::string(49, 'x'));
    EXPECT_EQ(r->state, 3);
    EXPECT_EQ(r->region, regionOfState(3));
    EXPECT_EQ(r->businessType, 4);
    EXPECT_EQ(r->musicTypes, static_cast<int32_t>(0x80000001u));
    // The stored record no longer differs from an entry of its own texts.
    TRecordEntry same;
    // The expected texts are cut with entryFieldWidth, so this also checks that the reported
    // widths agree with what storeEntry kept.
    for (int f = 0; f < kEntryFieldCount; ++f)
        same.text[f] = entry.text[f].substr(0, entryFieldWidth(static_cast<TEntryField>(f)));
    same.text[kEntryState] = "A3";
    same.businessType = "Promoter";
    same.musicTypes = r->musicTypes;
    EXPECT_FALSE(entryDiffersFromRecord(same, r));
    // A single music bit is flipped and the texts stay equal, so the difference found can come
    // from the music types alone.
    same.musicTypes ^= 0x40000000;
    EXPECT_TRUE(entryDiffersFromRecord(same, r));
    releaseRecord(r);
}

// Adding checks type, music, state; changing checks type, state, music. The row with a bad state
// and no music tells the two orders apart, and "a2" is bad because abbreviations are matched with
// their case.
TEST_F(TRecordEditTest, ChecksComeInTheirOrderForAddingAndChanging) {
    const struct {
        const char* what;
        const char* type;
        const char* state;
        int32_t music;
        TEntryCheck adding;
        TEntryCheck changing;
    } cases[] = {
        {"all good", "Club", "A2", 1, TEntryCheck::Ok, TEntryCheck::Ok},
        {"empty state", "Club", "", 1, TEntryCheck::Ok, TEntryCheck::Ok},
        {"type in other case", "club", "A2", 1, TEntryCheck::InvalidBusinessType,
         TEntryCheck::InvalidBusinessType},
        {"state and music", "Club", "a2", 0, TEntryCheck::NoMusicTypes, TEntryCheck::InvalidState},
        {"all wrong", "", "ZZ", 0, TEntryCheck::InvalidBusinessType,
         TEntryCheck::InvalidBusinessType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordEntry entry;
        entry.businessType = c.type;
        entry.text[kEntryState] = c.state;
        entry.musicTypes = c.music;
        EXPECT_EQ(checkNewEntry(entry), c.adding);
        EXPECT_EQ(checkChangedEntry(entry), c.changing);
    }
    // The two forms of the message differ in the final full stop alone.
    EXPECT_STREQ(entryCheckMessage(TEntryCheck::NoMusicTypes, true),
                 "Error:\nno music types specified");
    EXPECT_STREQ(entryCheckMessage(TEntryCheck::NoMusicTypes, false),
                 "Error:\nno music types specified.");
}

// The result is the position of the first character that cannot be stored, or -1. Text past the
// width is cut anyway and so does not count: in "abc*" with width 3 the star is at position 3 and
// ignored, in "ab*" it is at 2 and reported.
TEST(UnstorableCharacters, AreFoundWithinTheStoredPart) {
    const struct {
        const char* what;
        const char* utf8;
        size_t width;
        long at;
    } cases[] = {
        {"plain text", "The Blue Door", 49, -1},
        {"a star", "Bar*None", 49, 3},
        {"a tab", "a\tb", 49, 1},
        {"a line feed", "a\nb", 49, 1},
        {"a carriage return", "\r", 49, 0},
        {"delete", "a\x7F", 49, 1},
        {"a C1 control", "a\xC2\x85", 49, 1},
        {"in the Windows set", "Z\xC3\xBCrich \xE2\x82\xAC", 49, -1},       // ü and the euro sign
        {"outside the Windows set", "\xC5\x81\xC3\xB3\x64\xC5\xBA", 49, 0}, // Ł
        {"a question mark", "Why?", 49, -1},
        {"beyond the width", "abc*", 3, -1},
        {"at the width", "ab*", 3, 2},
        {"broken UTF-8", "a\xC3", 49, 1},
        {"outside the plane", "a\xF0\x9F\x8E\xB8", 49, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstUnstorableCharacter(c.utf8, c.width), c.at) << c.what;
    EXPECT_NE(unstorableCharacterMessage(kEntryAddress2).find("the Address (second line) field"),
              std::string::npos);
}

TEST_F(TRecordEditTest, TheFileIsKnownUntilAnotherProgramChangesIt) {
    rememberDatabaseFile();
    EXPECT_FALSE(databaseFileChangedElsewhere());
    markDatabaseChanged();
    // Saving clears the changed mark and remembers the file just written, so the program's own
    // save is not taken for a change by another one.
    ASSERT_EQ(saveDatabase(), 1);
    EXPECT_FALSE(databaseChangedSinceWrite());
    EXPECT_FALSE(databaseFileChangedElsewhere());
    data.write("data.tbk", data.read("data.tbk") + "x");
    EXPECT_TRUE(databaseFileChangedElsewhere());
    // Remembering again accepts the file as it now is. A file that has gone, below, counts as
    // changed too.
    rememberDatabaseFile();
    EXPECT_FALSE(databaseFileChangedElsewhere());
    data.remove("data.tbk");
    EXPECT_TRUE(databaseFileChangedElsewhere());
}

TEST_F(TRecordEditTest, ListsOutOfNameOrderAreWalkedWithTheSameResults) {
    data.writeDatabase({recordLine(1, "Zed", "", -1, 1), recordLine(1, "Ace", "", -1, 1),
                        recordLine(1, "Blue Note", "", -1, 1),
                        recordLine(1, "Blue Door", "", -1, 1)});
    data.load();
    prepareRecordLookups();
    // The first match in list order is wanted, not the first by name: "Blue Note" stands before
    // "Blue Door" in this file, and loading keeps the order of the file.
    EXPECT_STREQ(findRecordByNamePrefix("B", 1)->name, "Blue Note");
    EXPECT_STREQ(previousRecord(findRecordByNamePrefix("A", 1))->name, "Zed");
    // "Zed" does not sort before "Bar": the walk stops at the head.
    insertRecordInNameOrder(newNamed("Bar"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Bar", "Zed", "Ace", "Blue Note", "Blue Door"}));
    EXPECT_EQ(unlinkRecord(findRecordByNamePrefix("Blue D", 6))->name, std::string("Blue Note"));
}

TEST_F(TRecordEditTest, ARenamedRecordKeepsItsPlaceAndIsStillFound) {
    TRecordEntry entry;
    entry.text[kEntryName] = "Aardvark";
    entry.businessType = "Club";
    entry.musicTypes = 1;
    rec* renamed = findRecordByNamePrefix("Blue D", 6);
    // Changing a name does not move the record. "Aardvark" stays second, where "Blue Door" was,
    // and the list is from here on out of name order.
    changeRecord(entry, renamed);
    EXPECT_EQ(names(), (std::vector<std::string>{"Ace", "Aardvark", "Blue Note", "Zed"}));
    EXPECT_STREQ(findRecordByNamePrefix("A", 1)->name, "Ace");
    EXPECT_EQ(findRecordByNamePrefix("Aa", 2), renamed);
    EXPECT_STREQ(previousRecord(findRecordByNamePrefix("Blue", 4))->name, "Aardvark");
    // "Abc" is compared with "Ace" first; b comes before c, so the walk stops at the head and does
    // not reach "Aardvark", which would sort before it.
    insertRecordInNameOrder(newNamed("Abc"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Abc", "Ace", "Aardvark", "Blue Note", "Zed"}));
}

TEST_F(TRecordEditTest, AByteChangedAnywhereInALargeFileIsSeenAtTheSameSizeAndTime) {
    // Several pieces of the hash: a change in the middle one counts.
    std::string bytes(40u << 20, 'x');
    const std::string path = data.file("data.tbk");
    // The first byte, the one 20 MiB in and the last of the 40 MiB are tried, so a hash that
    // skipped the start, the middle or the end would be caught.
    for (size_t at : {size_t(0), size_t(20) << 20, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        data.write("data.tbk", bytes);
        // The times are taken before the rewrite so that they can be put back after it.
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        rememberDatabaseFile();
        std::string changed = bytes;
        changed[at] = 'y';
        data.write("data.tbk", changed);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // With size and both times as before, the content is what must give the change away.
        // Without this call the newer modification time could be enough, and the hash would go
        // untested.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_TRUE(databaseFileChangedElsewhere());
    }
}
