// Saved search files: writing, reading and running them.
#include "datastore/database.h"
#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test starts from three loaded records and reset search parameters. The parameters are
// global, so without the reset one test's choices would reach the next.
class SavedSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected results rest on these values: types 1, 1 and 2, states 3, 50 and 7, music
        // bits 1, 3 and 2. Green Bar has no contact.
        dir_.writeDatabase({
            "1*Blue Room*1 Main St**Dover*3*19901*302*555*0101****Ann*1*",
            "1*Red Hall*2 Side Rd**Laramie*50*82070**555*0103****Bo*3*",
            "2*Green Bar*3 Elm**Dover*7*00000********2*",
        });
        dir_.load();
        initializeSearchParameters();
    }

    // Copies the list in its own order, so a comparison also checks the sequence.
    static std::vector<std::string> values(const n* list) {
        std::vector<std::string> v;
        for (; list; list = list->next)
            v.push_back(list->value);
        return v;
    }

    // Sets only these fields; lists and the other tables stay as the caller has them.
    static void setSearch(int16_t flags) {
        TSearchParameters& sp = searchParameters;
        sp.searchFlags = flags;
        sp.includeFlags = 0x11;
        // The four delimiters have no ending zero, so they are copied and compared as bytes.
        std::memcpy(sp.delimiters, "tnsc", 4);
        sp.typeSelected[1] = 1;
        // Sets the top bit, so the number is negative: the file must carry it as -2147483647 and
        // read it back unchanged.
        sp.musicTypes = static_cast<int32_t>(0x80000001u);
    }

    std::string path(const char* name) const { return dir_.file(name); }

    TDataDir dir_;
    TRecordingHost host_;
};

TEST_F(SavedSearchTest, TypesAndMusicOnlyWriteNineLines) {
    // 3 is the type and music stages only, so no list, region table or state table is written.
    setSearch(3);
    ASSERT_EQ(saveSearchParameters(path("a.tbs").c_str()), 1);
    // In order: region scheme, stages, include flags (0x11 as 17), four delimiters, the type table
    // and the music bits. Table rows end in a space before the line end.
    EXPECT_EQ(dir_.read("a.tbs"), "0\r\n3\r\n17\r\nt\r\nn\r\ns\r\nc\r\n"
                                  "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n-2147483647\r\n");
}

TEST_F(SavedSearchTest, ListsAndTablesRoundTrip) {
    // All six stages, so every optional part of the file is written.
    setSearch(0x3F);
    TSearchParameters& sp = searchParameters;
    // The returned node is passed to the next call, which puts the second name behind it.
    n* t = appendNode(&sp.nameList, nullptr, "Red Hall");
    appendNode(&sp.nameList, t, "Blue Room");
    appendNode(&sp.cityList, nullptr, "Dover");
    sp.stateSelected[3] = sp.stateSelected[50] = 1;
    sp.regionSelected[2] = 1;
    ASSERT_EQ(saveSearchParameters(path("b.tbs").c_str()), 1);
    const std::string saved = dir_.read("b.tbs");
    // An empty line ends each list. Names come first, then cities, then the state table with its
    // flag at index 3.
    EXPECT_NE(saved.find("\r\nRed Hall\r\nBlue Room\r\n\r\nDover\r\n\r\n0 0 0 1 "),
              std::string::npos);

    initializeSearchParameters();
    sp.searchFlags = 0;
    // Overwritten with other values, so that what is checked below can only have come from the
    // file.
    std::memcpy(sp.delimiters, "cccc", 4);
    EXPECT_EQ(loadSearchParameters(path("b.tbs").c_str()), 2);
    EXPECT_EQ(sp.searchFlags, 0x3F);
    // These flags give the export its two columns, name and contact. With 1, as in the next test,
    // only the name is copied.
    EXPECT_EQ(sp.includeFlags, 0x11);
    EXPECT_EQ(std::memcmp(sp.delimiters, "tnsc", 4), 0);
    EXPECT_EQ(sp.musicTypes, static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(values(sp.nameList), (std::vector<std::string>{"Red Hall", "Blue Room"}));
    EXPECT_EQ(values(sp.cityList), (std::vector<std::string>{"Dover"}));
    EXPECT_EQ(sp.stateSelected[3], 1);
    EXPECT_EQ(sp.stateSelected[50], 1);
    EXPECT_EQ(sp.regionSelected[2], 1);
    // Only the name stage filters; the export uses the file's delimiters.
    EXPECT_EQ(host_.clipboard, "Blue Room\tAnn\r\nRed Hall\tBo\r\n");
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].text, "Copied 2 records to clipboard");
    EXPECT_EQ(host_.messages[0].style, TMessageStyle::Ok);
    // Saved again, the file is the same.
    ASSERT_EQ(saveSearchParameters(path("c.tbs").c_str()), 1);
    EXPECT_EQ(dir_.read("c.tbs"), saved);
}

TEST_F(SavedSearchTest, OtherSchemeIsUsedForTheSearchOnly) {
    // Region 1 of scheme 1 holds the states 1, 4, 7, ... so it finds Green
    // Bar (state 7); region 1 of scheme 0 would not (7 % 4 == 3).
    dir_.write("r.tbs",
               "1\r\n5\r\n1\r\nc\r\nc\r\nc\r\nc\r\n0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
               "\r\n3\r\n0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n");
    // Running the file switches the region scheme for a while, so the record's own region must be
    // the same afterwards.
    int16_t regionBefore = recordList->region;
    EXPECT_EQ(loadSearchParameters(path("r.tbs").c_str()), 1);
    EXPECT_EQ(host_.clipboard, "Green Bar\r\n");
    EXPECT_EQ(regionsToUse, 0);
    EXPECT_STREQ(regions[0], "North");
    EXPECT_EQ(recordList->region, regionBefore);
}

// A file's text and what must be left of it after loading; state3 is the expected flag of state 3.
struct DamagedCase {
    const char* name;
    std::string file;
    int16_t flags;
    std::vector<std::string> names;
    std::vector<std::string> cities;
    int16_t state3;
};

TEST_F(SavedSearchTest, DamagedFilesKeepWhatTheyCan) {
    const std::string head = "0\r\n%FLAGS%\r\n1\r\nc\r\nc\r\nc\r\nc\r\n0 1 1 0 0 0 0 0 0 0 0 0 0 0 "
                             "0 0 0 0 0 0 \r\n3\r\n";
    auto with = [&](const char* flags, const std::string& rest) {
        std::string s = head;
        // 7 is the length of the placeholder.
        s.replace(s.find("%FLAGS%"), 7, flags);
        return s + rest;
    };
    // The stage bits decide which parts are looked for: 32 names, 16 cities, 8 states. In the
    // first case 56 asks for all three, but with no empty line the name list takes in the city and
    // the state row too.
    const DamagedCase cases[] = {
        {"list without its empty line runs to the end",
         with("56", "Blue Room\r\nDover\r\n0 0 0 1\r\n"),
         56,
         {"Blue Room", "Dover", "0 0 0 1"},
         {},
         0},
        {"empty first line gives an empty list",
         with("48", "\r\nDover\r\n\r\n"),
         48,
         {},
         {"Dover"},
         0},
        {"LF line ends",
         "0\n24\n1\nc\nc\nc\nc\n0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n3\nDover\n\n0 0 0 1 \n",
         24,
         {},
         {"Dover"},
         1},
        {"ends early", "0\r\n24\r\n1\r\nc\r\n", 24, {}, {}, 0},
        {"long list line is cut",
         with("32", std::string(70, 'q') + "\r\n\r\n"),
         32,
         {std::string(49, 'q')},
         {},
         0},
        {"garbage", "\x01\xff garbage * \r\n\r\n", 7, {}, {}, 0},
    };
    for (const auto& c : cases) {
        dir_.write("d.tbs", c.file);
        // Preset so that the garbage case can show that the stages stay when the file yields none.
        // Nothing else is reset, so an expected empty list also proves that loading dropped the
        // previous case's list.
        searchParameters.searchFlags = 7;
        // A damaged file still runs as a search; -1 is kept for files that cannot be read.
        EXPECT_GE(loadSearchParameters(path("d.tbs").c_str()), 0) << c.name;
        EXPECT_EQ(searchParameters.searchFlags, c.flags) << c.name;
        EXPECT_EQ(values(searchParameters.nameList), c.names) << c.name;
        EXPECT_EQ(values(searchParameters.cityList), c.cities) << c.name;
        EXPECT_EQ(searchParameters.stateSelected[3], c.state3) << c.name;
    }
}

TEST_F(SavedSearchTest, MissingFileRunsNothing) {
    // -1 sets a failed read apart from a search that finds 0 records.
    EXPECT_EQ(loadSearchParameters(path("none.tbs").c_str()), -1);
    EXPECT_EQ(host_.clipboardWrites, 0);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(saveSearchParameters((dir_.path() + "/no/such/dir.tbs").c_str()), 0);
}

TEST_F(SavedSearchTest, EmptyDatabaseReportsZero) {
    freeAllRecords();
    setSearch(3);
    ASSERT_EQ(saveSearchParameters(path("e.tbs").c_str()), 1);
    // Finding nothing is a normal result: the message still appears, with a count of 0.
    EXPECT_EQ(loadSearchParameters(path("e.tbs").c_str()), 0);
    EXPECT_EQ(host_.messages.back().text, "Copied 0 records to clipboard");
}

TEST_F(SavedSearchTest, FilesThatCannotBeASavedSearchAreRefused) {
    // A file larger than any search is refused by its size (this one is
    // sparse, never written); a directory fails on its first read.
    const std::string big = path("big.tbs");
    dir_.write("big.tbs", "");
    // Extends the empty file to one byte over the limit.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxSearchFileBytes) + 1), 0);
    ASSERT_EQ(mkdir(path("folder.tbs").c_str(), 0755), 0);
    // error is the errno value expected, and reason the text shown for it: the system's own,
    // except for the size limit.
    struct Refused {
        std::string file;
        int error;
        std::string reason;
    };
    const Refused cases[] = {
        {big, EFBIG, "the file is too large for a saved search"},
        {path("folder.tbs"), EISDIR, std::strerror(EISDIR)},
        {path("none.tbs"), ENOENT, std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        // New for each case, so nothing from the previous refusal can satisfy the checks.
        TFailure failure;
        EXPECT_EQ(loadSearchParameters(c.file.c_str(), &failure), -1) << c.file;
        EXPECT_EQ(failure.path, c.file);
        EXPECT_EQ(failure.error, c.error) << c.file;
        EXPECT_EQ(failure.reason(), c.reason) << c.file;
        EXPECT_NE(failure.describe().find(c.file), std::string::npos);
    }
    EXPECT_EQ(host_.clipboardWrites, 0);
    EXPECT_TRUE(host_.messages.empty());
}

// A pipe has no size to ask for and cannot be rewound, so the search must be read straight through
// to its end.
TEST_F(SavedSearchTest, SearchFromAPipeIsRead) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string file = "0\r\n1\r\n1\r\nc\r\nc\r\nc\r\nc\r\n0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                             "0 0 0 0 \r\n0\r\n";
    // The text is far smaller than a pipe's buffer, so writing it before there is a reader does
    // not block. The write end must then be closed, or the reader would never see the end of the
    // file.
    ASSERT_EQ(::write(fds[1], file.data(), file.size()), static_cast<ssize_t>(file.size()));
    ::close(fds[1]);
    const std::string pipePath = "/dev/fd/" + std::to_string(fds[0]);
    // Only the type stage is on, with type 1: Blue Room and Red Hall.
    EXPECT_EQ(loadSearchParameters(pipePath.c_str()), 2);
    ::close(fds[0]);
}

TEST_F(SavedSearchTest, BusinessTypesOutsideTheTablePassNoTypeFilter) {
    // Types as a file may hold them: beyond the table, below -1, at the
    // ends of an int16. A search for every type passes none of them, and
    // the export and the choice lists never index a table with them.
    dir_.writeDatabase({
        "25*Far*1 Main St**Dover*3*19901*302*555*0101****Ann*1*",
        "-7*Below*2 Side Rd**Laramie*50*82070**555*0103****Bo*1*",
        "32767*Top*3 Elm**Dover*7*00000********1*",
        "1*Kept*4 Elm**Dover*7*00000********1*",
    });
    // Reads the new file in place of the records loaded by SetUp.
    ASSERT_EQ(readDatabase(), 1);
    std::string all = "0\r\n3\r\n1\r\nc\r\nc\r\nc\r\nc\r\n";
    // Flags every entry of the type table, so a record can fail only by having a type outside it.
    for (int i = 0; i < kMaxBusinessTypes; ++i)
        all += "1 ";
    // -1 sets all the music bits, so the music stage does not drop the one record with a valid
    // type.
    all += "\r\n-1\r\n";
    dir_.write("all.tbs", all);
    EXPECT_EQ(loadSearchParameters(path("all.tbs").c_str()), 1);
    EXPECT_EQ(host_.clipboard, "Kept\r\n");
    EXPECT_EQ(recordList->businessType, 25) << "the record keeps its type";
    const TStringBlock types = businessTypeChoices();
    // The odd types must not add choices: the list has one entry per type in the table.
    EXPECT_EQ(types.size(), static_cast<size_t>(numBusinessTypes));
}

} // namespace
