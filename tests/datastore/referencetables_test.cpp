// Reading the reference tables and looking their names up.
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Checks the readers that fill the global name tables from text files, the lookups over those
// tables, and the switch between two region schemes. A test that needs files makes a TDataDir,
// writes or removes files in it, calls a reader and then looks at the tables directly. The state
// tables outlive a read: the reader overwrites the slots its file reaches and leaves the later
// ones, so the order of reads matters. regionsToUse picks which region and state files the next
// reads open. A failing reader returns 0 and puts the details in a TFailure.
struct PluralCase {
    const char* singular;
    const char* plural;
};

TEST(Pluralize, RuleOfTheFinalY) {
    // Only a final lower-case y counts: it gives way to ies whatever letter stands before it, so
    // Day becomes Daies. Anything else gets a plain s, the capital Y of SALSY included.
    const PluralCase cases[] = {
        {"Agency", "Agencies"}, {"Club", "Clubs"},        {"Bus", "Buss"},
        {"Day", "Daies"},       {"Country", "Countries"}, {"SALSY", "SALSYs"},
    };
    for (const auto& c : cases) {
        char plural[54];
        pluralize(c.singular, plural);
        EXPECT_STREQ(plural, c.plural) << c.singular;
    }
    // The longest singular still fits its plural buffer.
    std::string longest(48, 'a');
    // 48 letters and the y make 49 characters. The y is dropped and ies added, which gives 48 + 3
    // = 51, or 52 with the terminator, within the 54 bytes of the buffer.
    longest += 'y';
    char plural[54];
    pluralize(longest.c_str(), plural);
    EXPECT_EQ(std::strlen(plural), 51u);
}

TEST(BusinessTypes, EmptyLinesSkippedAndTwentyAtMost) {
    TDataDir dir;
    std::string file = "Agency\r\n\r\nClub\n\n";
    // With Agency and Club in front, the file offers 22 names for a table of 20. TypeN lands in
    // slot N + 2, so slot 19 holds Type17, and Type18 and Type19 are dropped.
    for (int i = 0; i < kMaxBusinessTypes; ++i)
        file += "Type" + std::to_string(i) + "\r\n";
    dir.write("types.tbk", file);
    readBusinessTypes();
    ASSERT_EQ(numBusinessTypes, kMaxBusinessTypes);
    EXPECT_STREQ(businessTypes[0], "Agency");
    EXPECT_STREQ(businessTypesPlural[0], "Agencies");
    EXPECT_STREQ(businessTypes[1], "Club");
    EXPECT_STREQ(businessTypes[kMaxBusinessTypes - 1], "Type17");
    EXPECT_EQ(getBusinessTypeID("Type18"), -1);
}

TEST(BusinessTypes, TrailingLineBreakMakesNoDifference) {
    TDataDir dir;
    dir.write("types.tbk", "Agency\r\nClub");
    readBusinessTypes();
    // The count is a global that the second read replaces, so the first result has to be kept
    // here.
    int without = numBusinessTypes;
    dir.write("types.tbk", "Agency\r\nClub\r\n");
    readBusinessTypes();
    EXPECT_EQ(without, 2);
    EXPECT_EQ(numBusinessTypes, 2);
}

TEST(ReferenceReaders, OverlongLinesAreCutAndTheRestDropped) {
    TDataDir dir;
    // The part cut off must not come back as an entry of its own: the 80 letters fill slot 0 with
    // 49 of them, and slot 1 has to be Club.
    dir.write("types.tbk", std::string(80, 'T') + "\r\nClub\r\n");
    dir.write("regions.tbk", std::string(30, 'R') + "\nSouth\n");
    // The states file goes in pairs of lines, a name and then a region number with an
    // abbreviation. From the line "3 TXAS extra" the reader keeps the number 3 and the two letters
    // TX.
    std::string statesFile = std::string(40, 'S') + "\r\n3 TXAS extra\r\nSecond\r\n99 AB\r\n";
    dir.write("states.tbk", statesFile);
    readBusinessTypes();
    readRegions();
    readStates();
    EXPECT_EQ(numBusinessTypes, 2);
    EXPECT_EQ(std::string(businessTypes[0]), std::string(49, 'T'));
    EXPECT_STREQ(businessTypes[1], "Club");
    EXPECT_EQ(numRegions, 2);
    EXPECT_EQ(std::string(regions[0]), std::string(19, 'R'));
    EXPECT_STREQ(regions[1], "South");
    EXPECT_EQ(std::string(states[0]), std::string(19, 'S'));
    // Region 3 is kept although only two regions were read, so the limit is not numRegions. The 99
    // of the second entry is beyond the limit and becomes -1.
    EXPECT_EQ(statesToRegions[0], 3);
    EXPECT_STREQ(abbr[0], "TX");
    EXPECT_STREQ(states[1], "Second");
    EXPECT_EQ(statesToRegions[1], -1) << "a region number outside the table means no region";
}

TEST(States, FileOfFewerEntriesLeavesTheRestAsTheyWere) {
    TDataDir dir;
    // The load fills the slots first, so that what the short file leaves alone can be told from
    // what it overwrites.
    dir.load();
    // Two entries ending with a line break: slot 2 gets an empty name, the
    // others keep their entries.
    dir.write("states.tbk", "Alpha\r\n1 AL\r\nBeta\r\n2 BE\r\n");
    readStates();
    EXPECT_STREQ(states[0], "Alpha");
    EXPECT_STREQ(abbr[1], "BE");
    EXPECT_STREQ(states[2], "");
    // Only the name was blanked. No number line followed it, so the abbreviation from the load
    // stays.
    EXPECT_STREQ(abbr[2], "A2");
    EXPECT_STREQ(states[3], "State03");
    EXPECT_EQ(getStateIDAbbr(""), -1) << "all 51 slots still hold abbreviations";
    // A number line without a number keeps the earlier entry.
    dir.write("states.tbk", "Gamma\r\nnone\r\n");
    readStates();
    EXPECT_STREQ(states[0], "Gamma");
    // The 1 and AL come from the read just before, since a line without a number stores neither a
    // region nor an abbreviation.
    EXPECT_EQ(statesToRegions[0], 1);
    EXPECT_STREQ(abbr[0], "AL");
}

TEST(Lookups, ExactCaseSensitiveFirstMatch) {
    TDataDir dir;
    dir.load();
    EXPECT_EQ(getBusinessTypeID("Club"), 1);
    EXPECT_EQ(getBusinessTypeID("club"), -1);
    EXPECT_EQ(getBusinessTypeIDPlural("Agencies"), 0);
    // The plural lookup searches the plural names alone, so a singular that exists is still not
    // found.
    EXPECT_EQ(getBusinessTypeIDPlural("Agency"), -1);
    EXPECT_EQ(getRegionID("East"), 2);
    EXPECT_EQ(getRegionID("east"), -1);
    EXPECT_EQ(getStateID("Wyoming"), kNumStates - 1);
    EXPECT_EQ(getStateIDAbbr("WY"), kNumStates - 1);
    EXPECT_EQ(getStateIDAbbr("A3"), 3);
    EXPECT_EQ(getStateIDAbbr("ZZ"), -1);
}

struct MissingCase {
    const char* file;
    int scheme;
    const char* message;
};

// The readers report a missing file with the message that the program
// ends with; they show nothing and end nothing themselves.
TEST(ReferenceReaders, MissingFileFailsWithItsMessage) {
    const MissingCase cases[] = {
        {"types.tbk", 0, "Could not find business types file.\nAborting."},
        {"regions.tbk", 0, "Could not find geographic regions file.\nAborting."},
        {"states.tbk", 0, "Could not find states file.\nAborting."},
        {"naca_rgs.tbk", 1, "Could not find geographic regions file.\nAborting."},
        {"naca_sts.tbk", 1, "Could not find states file.\nAborting."},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps it to one missing file, so an earlier reader cannot
        // fail in place of the one under test.
        TDataDir dir;
        TRecordingHost host;
        dir.remove(c.file);
        TFailure failure;
        int result = readBusinessTypes(&failure);
        // The scheme decides which files readRegions and readStates open, so it has to be set
        // before them. Each reader runs only if the one before it succeeded, which leaves the
        // first error in failure.
        regionsToUse = static_cast<int16_t>(c.scheme);
        if (result)
            result = readRegions(&failure);
        if (result)
            result = readStates(&failure);
        EXPECT_EQ(result, 0) << c.file;
        EXPECT_EQ(failure.message, c.message) << c.file;
        EXPECT_EQ(failure.text(), c.message) << c.file;
        EXPECT_EQ(failure.step, "open") << c.file;
        EXPECT_EQ(failure.kind, TFailureKind::MissingFile) << c.file;
        EXPECT_EQ(failure.path, dir.file(c.file));
        EXPECT_EQ(failure.error, ENOENT) << c.file;
        EXPECT_TRUE(host.messages.empty()) << c.file;
        EXPECT_TRUE(host.sounds.empty()) << c.file;
    }
}

struct UnreadableCase {
    const char* file;
    int scheme;
    const char* what;
};

// A file that opens but cannot be read (here a directory, which reads as
// EISDIR) stops its reader, which reports the file and the reason.
TEST(ReferenceReaders, ReadErrorStopsTheReaderAndNamesTheFile) {
    const UnreadableCase cases[] = {
        {"types.tbk", 0, "business types"}, {"regions.tbk", 0, "geographic regions"},
        {"states.tbk", 0, "states"},        {"naca_rgs.tbk", 1, "geographic regions"},
        {"naca_sts.tbk", 1, "states"},
    };
    for (const auto& c : cases) {
        TDataDir dir;
        dir.remove(c.file);
        // The directory takes over the name of the file just removed. Opening it for reading
        // succeeds and the first read fails, so the failure reports the step "read" and not
        // "open".
        ASSERT_EQ(mkdir(dir.file(c.file).c_str(), 0755), 0);
        TFailure failure;
        int result = readBusinessTypes(&failure);
        regionsToUse = static_cast<int16_t>(c.scheme);
        if (result)
            result = readRegions(&failure);
        if (result)
            result = readStates(&failure);
        EXPECT_EQ(result, 0) << c.file;
        EXPECT_EQ(failure.step, "read") << c.file;
        EXPECT_EQ(failure.path, dir.file(c.file));
        EXPECT_EQ(failure.error, EISDIR) << c.file;
        EXPECT_EQ(failure.message, std::string("Could not read ") + c.what + " file " +
                                       dir.file(c.file) + ": " + std::strerror(EISDIR) +
                                       ".\nAborting.");
        if (c.scheme == 0) {
            TFailure atStart;
            // Loading all the tables in one call must fail on the same file and hand on the
            // reader's errno.
            EXPECT_EQ(loadReferenceTables(&atStart), 0) << c.file;
            EXPECT_EQ(atStart.error, EISDIR) << c.file;
        }
    }
}

TEST(States, EmptyAbbreviationFindsTheFirstSlotWithoutOne) {
    TDataDir dir;
    // From empty tables: three entries, the second without an abbreviation;
    // the slots after them stay empty.
    dir.write("states.tbk", "Alpha\r\n1 AL\r\nBeta\r\n2\r\nGamma\r\n3 GA\r\n");
    ASSERT_EQ(readStates(), 1);
    // A line with just a number still stores its region and leaves the abbreviation empty, unlike
    // a line with no number at all, which changes nothing.
    EXPECT_EQ(statesToRegions[1], 2);
    EXPECT_EQ(getStateIDAbbr(""), 1);
    dir.write("states.tbk", "Alpha\r\n1 AL\r\nBeta\r\n2 BE\r\nGamma\r\n3 GA\r\n");
    ASSERT_EQ(readStates(), 1);
    // An empty string is looked up like any other: slots 0 to 2 now hold AL, BE and GA, so slot 3
    // is the first match.
    EXPECT_EQ(getStateIDAbbr(""), 3) << "the first slot the file did not fill";
    EXPECT_EQ(getStateID(""), 3);
}

TEST(SwitchRegionScheme, ThereAndBackWithTablesThatDiffer) {
    TDataDir dir;
    // No line break after the last region: a final one would make the
    // empty read after it blank the next slot, as it does for the states.
    dir.write("regions.tbk", "North\r\nSouth");
    dir.write("naca_rgs.tbk", "Pacific\r\nCentral\r\nAtlantic\r\n");
    // Scheme 0 lists three states and ends with a line break; scheme 1 lists
    // five under other names and abbreviations.
    dir.write("states.tbk", "Alpha\r\n0 AL\r\nBeta\r\n1 BE\r\nGamma\r\n1 GA\r\n");
    dir.write("naca_sts.tbk", "Uno\r\n2 UN\r\nDos\r\n0 DO\r\nTres\r\n1 TR\r\nCuatro\r\n2 "
                              "CU\r\nCinco\r\n0 CI");
    // The records point at state slots 0, 2, 4 and none (-1). Slot 4 lies beyond the three states
    // of scheme 0, so record C shows what happens to a slot that only scheme 1 fills.
    dir.writeDatabase({recordLine(0, "A", "", 0, 1), recordLine(0, "B", "", 2, 1),
                       recordLine(0, "C", "", 4, 1), recordLine(0, "D", "", -1, 1)});
    dir.load();
    // The pointers are collected once and read again after each switch, so the switch has to
    // update the records in place.
    std::vector<rec*> v;
    for (rec* r = recordList; r; r = r->next)
        v.push_back(r);
    ASSERT_EQ(v.size(), 4u);
    auto regionsOfRecords = [&] {
        std::vector<int> out;
        for (const rec* r : v)
            out.push_back(r->region);
        return out;
    };
    EXPECT_EQ(regionsOfRecords(), (std::vector<int>{0, 1, 0, -1}));

    ASSERT_EQ(switchRegionScheme(1), 1);
    EXPECT_STREQ(states[0], "Uno");
    EXPECT_STREQ(abbr[4], "CI");
    EXPECT_STREQ(regions[2], "Atlantic");
    // A goes through Uno to region 2, B through Tres to 1, C through Cinco to 0, and D, which has
    // no state, stays at -1.
    EXPECT_EQ(regionsOfRecords(), (std::vector<int>{2, 1, 0, -1}));

    ASSERT_EQ(switchRegionScheme(0), 1);
    // The count drops to 2 while slot 2 keeps its text, so numRegions, not the text, tells how
    // many regions are in force.
    EXPECT_EQ(numRegions, 2);
    EXPECT_STREQ(regions[0], "North");
    EXPECT_STREQ(regions[1], "South");
    EXPECT_STREQ(regions[2], "Atlantic") << "beyond the shorter file, scheme 1's entry stays";
    EXPECT_STREQ(states[0], "Alpha");
    EXPECT_STREQ(states[2], "Gamma");
    EXPECT_STREQ(abbr[1], "BE");
    EXPECT_EQ(statesToRegions[2], 1);
    EXPECT_STREQ(states[3], "") << "the line break after the last entry empties the next name";
    // Slot 3 now pairs an empty name with the abbreviation of Cuatro, because the final line break
    // blanks the name alone.
    EXPECT_STREQ(abbr[3], "CU");
    EXPECT_STREQ(states[4], "Cinco");
    EXPECT_EQ(statesToRegions[4], 0);
    // UN stood in slot 0, which the scheme 0 file overwrote with AL. Cinco in slot 4 was out of
    // that file's reach and can still be found.
    EXPECT_EQ(getStateIDAbbr("UN"), -1);
    EXPECT_EQ(getStateID("Cinco"), 4);
    // Every record's region is that of the tables in force, a slot kept
    // from scheme 1 included.
    EXPECT_EQ(regionsOfRecords(), (std::vector<int>{0, 1, statesToRegions[4], -1}));
}

// A file that opens but holds nothing sets the count to 0.
TEST(ReferenceReaders, EmptyFilesAreNotErrors) {
    TDataDir dir;
    dir.write("types.tbk", "");
    dir.write("regions.tbk", "");
    readBusinessTypes();
    readRegions();
    EXPECT_EQ(numBusinessTypes, 0);
    EXPECT_EQ(numRegions, 0);
}

} // namespace
