// The export text: fields, delimiters and the clipboard.
#include "datastore/database.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Exports three loaded records as text and compares the clipboard with the exact bytes expected.
// The fixture writes and loads the records, and exportWith sets the global search parameters, runs
// the copy and returns what the recording host received. Further tests cover an empty selection,
// the size computed for the text, a text beyond 64 KB and the two helpers that append to a buffer.
class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One record is full, one lacks the area codes and the fax, and one lacks the state,
        // phones and contact, so the cases meet empty fields in different places.
        dir_.writeDatabase({
            // type, name, address1, address2, city, state, zip, phone, fax, contact, music
            "1*Blue Room*1 Main St**Dover*3*19901*302*555*0101*302*555*0102*Ann Lee*1*",
            "1*Red Hall*2 Side Rd*Suite 4*Laramie*50*82070**555*0103****Bo*1*",
            "1*No State*3 Elm**Nowhere*-1*00000********1*",
        });
        dir_.load();
    }

    std::string exportWith(int16_t include, const char* delimiters) {
        searchParameters.includeFlags = include;
        // Copies exactly four bytes rather than a string, because the codes may be zero bytes, as
        // in the last case of the table.
        std::memcpy(searchParameters.delimiters, delimiters, 4);
        int32_t count = copySelectedDataToClipboard();
        // The count is that of the records, so it is 3 even when no field is included.
        EXPECT_EQ(count, 3);
        return host_.clipboard;
    }

    TDataDir dir_;
    // Nothing hands the host to the export; that it exists is enough for it to receive the
    // clipboard text.
    TRecordingHost host_;
};

struct ExportCase {
    const char* name;
    int16_t include;
    const char* delimiters;
    std::string expected;
};

TEST_F(ExportTest, GroupsAndDelimiters) {
    // The include bits select name 0x01, address 0x02, phone 0x04, fax 0x08 and contact 0x10. The
    // four codes belong to name, address, phone and fax in that order, and a group's code is
    // written after it only if another group follows. With 0x11 and "cttt" the name takes the
    // comma and the contact ends the line, giving "Blue Room,Ann Lee".
    const ExportCase cases[] = {
        {"nothing included", 0, "cccc", "\r\n\r\n\r\n"},
        {"contact only, no delimiter", 0x10, "cccc", "Ann Lee\r\nBo\r\n\r\n"},
        {"name and contact", 0x11, "cttt", "Blue Room,Ann Lee\r\nRed Hall,Bo\r\nNo State,\r\n"},
        {"name, tab, address with commas", 0x03, "tcss",
         "Blue Room\t1 Main St,,Dover,A3,19901\r\n"
         "Red Hall\t2 Side Rd,Suite 4,Laramie,WY,82070\r\n"
         "No State\t3 Elm,,Nowhere,,00000\r\n"},
        {"phone forms and an empty phone before its delimiter", 0x0C, "ccsc",
         "(302) 555-0101 (302) 555-0102\r\n555-0103 \r\n \r\n"},
        {"every group on its own line", 0x1F, "nnnn",
         "Blue Room\r\n1 Main St\r\n\r\nDover\r\nA3\r\n19901\r\n(302) 555-0101\r\n(302) "
         "555-0102\r\nAnn Lee\r\n"
         "Red Hall\r\n2 Side Rd\r\nSuite 4\r\nLaramie\r\nWY\r\n82070\r\n555-0103\r\n\r\nBo\r\n"
         "No State\r\n3 Elm\r\n\r\nNowhere\r\n\r\n00000\r\n\r\n\r\n\r\n"},
        {"unknown codes write nothing", 0x11, "x\0\0\0",
         "Blue RoomAnn Lee\r\nRed HallBo\r\nNo State\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportWith(c.include, c.delimiters), c.expected) << c.name;
        // The computed size may exceed the text but must hold it and its terminating zero, hence
        // the one added.
        EXPECT_GE(getSizeOfClipboardData(), static_cast<int32_t>(c.expected.size()) + 1) << c.name;
    }
    EXPECT_TRUE(host_.messages.empty()) << "the export shows no message of its own";
}

TEST_F(ExportTest, EmptySelectionGivesEmptyText) {
    searchParameters.includeFlags = 0x1F;
    std::memcpy(searchParameters.delimiters, "cccc", 4);
    // With no chain the clipboard is still written once, with an empty text whose size is just the
    // terminator.
    selectedRecordList = nullptr;
    EXPECT_EQ(copySelectedDataToClipboard(), 0);
    EXPECT_EQ(host_.clipboardWrites, 1);
    EXPECT_EQ(host_.clipboard, "");
    EXPECT_EQ(getSizeOfClipboardData(), 1);
}

TEST_F(ExportTest, SizeMatchesTheRules) {
    searchParameters.includeFlags = 0x1F;
    std::memcpy(searchParameters.delimiters, "nnnn", 4);
    // Blue Room: 9+2 | 9+0+5+5 + 2 + 8 + 2 | 14+2 | 14+2 | 7 | 2
    // Red Hall:  8+2 | 9+7+7+5 + 2 + 8 + 2 | 14+2 | 0+2 | 2 | 2
    // No State:  8+2 | 5+0+7+5 + 2 + 8 + 2 | 0+2 | 0+2 | 0 | 2
    int32_t expected =
        (11 + 31 + 16 + 16 + 7 + 2) + (10 + 40 + 16 + 2 + 2 + 2) + (10 + 29 + 2 + 2 + 0 + 2) + 1;
    // The sum is 83 + 72 + 45 + 1 = 201. An address counts its texts, 2 for the state, 8 for four
    // inner line breaks and 2 for the one after it. A phone counts as 14 even when it has no area
    // code, and a missing state still counts 2, so the real text of 192 bytes is shorter.
    EXPECT_EQ(getSizeOfClipboardData(), expected);
}

TEST(Export, LargerThanSixtyFourKilobytes) {
    TDataDir dir;
    dir.load();
    TRecordingHost host;
    rec* tail = nullptr;
    for (int i = 0; i < 5000; ++i) {
        rec* r = allocateRecord();
        initRecord(r);
        r->next = nullptr;
        // Each name is 37 characters long, and 39 with its line break, so 5000 records give
        // 195,000 bytes.
        std::snprintf(r->name, sizeof r->name, "Business number %05d of the big list", i);
        (tail ? tail->next : recordList) = r;
        tail = r;
    }
    // The records were linked into recordList by hand, so the selected chain has to be built
    // before the export can walk it.
    selectAll();
    searchParameters.includeFlags = 0x01;
    EXPECT_EQ(copySelectedDataToClipboard(), 5000);
    EXPECT_EQ(host.clipboard.size(), 5000u * 39);
    EXPECT_EQ(host.clipboard.substr(host.clipboard.size() - 39),
              "Business number 04999 of the big list\r\n");
}

TEST(Export, HelpersAppendAtThePosition) {
    char buffer[32] = {};
    int32_t position = 0;
    _hstrcpy(buffer, position, "ab");
    addDelimiter('n', buffer, position);
    addDelimiter('t', buffer, position);
    addDelimiter('s', buffer, position);
    addDelimiter('c', buffer, position);
    addDelimiter('q', buffer, position);
    _hstrcpy(buffer, position, "");
    // The position advances by 2 for "ab", 2 for the line break and 1 each for tab, space and
    // comma. The unknown code and the empty string add nothing, which makes 7.
    EXPECT_EQ(position, 7);
    EXPECT_EQ(std::string(buffer, 7), "ab\r\n\t ,");
}

} // namespace
