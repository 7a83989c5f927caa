#include "datastore/database.h"
#include "datastore/referencetables.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct PluralCase {
    const char* singular;
    const char* plural;
};

TEST(Pluralize, RuleOfTheFinalY) {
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
    longest += 'y';
    char plural[54];
    pluralize(longest.c_str(), plural);
    EXPECT_EQ(std::strlen(plural), 51u);
}

TEST(BusinessTypes, EmptyLinesSkippedAndTwentyAtMost) {
    TDataDir dir;
    std::string file = "Agency\r\n\r\nClub\n\n";
    for (int i = 0; i < 20; ++i)
        file += "Type" + std::to_string(i) + "\r\n";
    dir.write("types.tbk", file);
    readBusinessTypes();
    ASSERT_EQ(numBusinessTypes, 20);
    EXPECT_STREQ(businessTypes[0], "Agency");
    EXPECT_STREQ(businessTypesPlural[0], "Agencies");
    EXPECT_STREQ(businessTypes[1], "Club");
    EXPECT_STREQ(businessTypes[19], "Type17");
    EXPECT_EQ(getBusinessTypeID("Type18"), -1);
}

TEST(BusinessTypes, TrailingLineBreakMakesNoDifference) {
    TDataDir dir;
    dir.write("types.tbk", "Agency\r\nClub");
    readBusinessTypes();
    int without = numBusinessTypes;
    dir.write("types.tbk", "Agency\r\nClub\r\n");
    readBusinessTypes();
    EXPECT_EQ(without, 2);
    EXPECT_EQ(numBusinessTypes, 2);
}

TEST(ReferenceReaders, OverlongLinesAreCutAndTheRestDropped) {
    TDataDir dir;
    dir.write("types.tbk", std::string(80, 'T') + "\r\nClub\r\n");
    dir.write("regions.tbk", std::string(30, 'R') + "\nSouth\n");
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
    EXPECT_EQ(statesToRegions[0], 3);
    EXPECT_STREQ(abbr[0], "TX");
    EXPECT_STREQ(states[1], "Second");
    EXPECT_EQ(statesToRegions[1], -1) << "a region number outside the table means no region";
}

TEST(States, FileOfFewerEntriesLeavesTheRestAsTheyWere) {
    TDataDir dir;
    dir.load();
    // Two entries ending with a line break: slot 2 gets an empty name, the
    // others keep their entries.
    dir.write("states.tbk", "Alpha\r\n1 AL\r\nBeta\r\n2 BE\r\n");
    readStates();
    EXPECT_STREQ(states[0], "Alpha");
    EXPECT_STREQ(abbr[1], "BE");
    EXPECT_STREQ(states[2], "");
    EXPECT_STREQ(abbr[2], "A2");
    EXPECT_STREQ(states[3], "State03");
    EXPECT_EQ(getStateIDAbbr(""), -1) << "all 51 slots still hold abbreviations";
    // A number line without a number keeps the earlier entry.
    dir.write("states.tbk", "Gamma\r\nnone\r\n");
    readStates();
    EXPECT_STREQ(states[0], "Gamma");
    EXPECT_EQ(statesToRegions[0], 1);
    EXPECT_STREQ(abbr[0], "AL");
}

TEST(Lookups, ExactCaseSensitiveFirstMatch) {
    TDataDir dir;
    dir.load();
    EXPECT_EQ(getBusinessTypeID("Club"), 1);
    EXPECT_EQ(getBusinessTypeID("club"), -1);
    EXPECT_EQ(getBusinessTypeIDPlural("Agencies"), 0);
    EXPECT_EQ(getBusinessTypeIDPlural("Agency"), -1);
    EXPECT_EQ(getRegionID("East"), 2);
    EXPECT_EQ(getRegionID("east"), -1);
    EXPECT_EQ(getStateID("Wyoming"), 50);
    EXPECT_EQ(getStateIDAbbr("WY"), 50);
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
        TDataDir dir;
        TRecordingHost host;
        dir.remove(c.file);
        TFailure failure;
        int result = readBusinessTypes(&failure);
        regionsToUse = static_cast<int16_t>(c.scheme);
        if (result)
            result = readRegions(&failure);
        if (result)
            result = readStates(&failure);
        EXPECT_EQ(result, 0) << c.file;
        EXPECT_EQ(failure.message, c.message) << c.file;
        EXPECT_EQ(failure.text(), c.message) << c.file;
        EXPECT_EQ(failure.step, "open") << c.file;
        EXPECT_EQ(failure.path, dir.file(c.file));
        EXPECT_EQ(failure.error, ENOENT) << c.file;
        EXPECT_TRUE(host.messages.empty()) << c.file;
        EXPECT_TRUE(host.sounds.empty()) << c.file;
    }
}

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
