// The HTML table of the export: the cells a spreadsheet sees for each
// record, and that the clipboard gets it beside the unchanged text.
#include "formats/htmlexport.h"

#include "datastore/record.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The whole tag is compared, so a change in the order, quoting or spelling of its attributes fails
// every test that reads cells. The text format matters because a spreadsheet would otherwise take
// 01234 for the number 1234 and 3E5 for 300000.
const std::string kCellOpen = "<td sdnum=\"1033;0;@\" style=\"mso-number-format:'\\@'\">";

using TRows = std::vector<std::vector<std::string>>;

// The cells of the table row by row, as written between the cell tags.
// Every cell must carry the text format.
TRows cellsOf(const std::string& html) {
    TRows rows;
    size_t at = 0;
    // A plain search is enough here because the export escapes "<" in the texts: the name holding
    // <b> arrives as &lt;b&gt;, and the tags found are the table's own.
    while ((at = html.find("<tr>", at)) != std::string::npos) {
        const size_t end = html.find("</tr>", at);
        // EXPECT and not ASSERT, since an ASSERT returns without a value and so works only in
        // functions that return void.
        EXPECT_NE(end, std::string::npos);
        std::vector<std::string> cells;
        size_t cell = at;
        // The search runs on through the whole document, so it can hit a cell of a later row. The
        // comparison with end stops it there, and a row without cells stays an empty vector.
        while ((cell = html.find("<td", cell)) != std::string::npos && cell < end) {
            EXPECT_EQ(html.compare(cell, kCellOpen.size(), kCellOpen), 0) << html.substr(cell);
            const size_t from = cell + kCellOpen.size();
            const size_t to = html.find("</td>", from);
            cells.push_back(html.substr(from, to - from));
            cell = to;
        }
        rows.push_back(cells);
        at = end;
    }
    return rows;
}

class HtmlExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The state is a number in the database: 3 comes out as "A3", 50 as "WY" and -1 as an
        // empty text. The byte \xe9 is a single-byte é, which the table must hold as the two bytes
        // of UTF-8.
        dir_.writeDatabase({
            // type, name, address1, address2, city, state, zip, phone, fax, contact, music
            "1*Smith, Jones & Co*1 Main St**Dover*3*01234*302*555*0101*302*555*0102*Ann Lee*1*",
            "1*<b>\"Joe's\"</b>*  2 Side Rd*Suite  4 *Laramie*50*3E5**555*0103****Bo*1*",
            "1*Caf\xe9 12/03*TRUE**Nowhere*-1*00000********1*",
        });
        dir_.load();
        installClipboardTable();
    }

    // exportHtml takes no arguments and reads the global searchParameters, so they must be set
    // before the call. They outlive a test, which is why the tests that do not come through here
    // set their own flags.
    TRows exportWith(int16_t include) {
        searchParameters.includeFlags = include;
        std::memcpy(searchParameters.delimiters, "cccc", 4);
        return cellsOf(exportHtml());
    }

    TDataDir dir_;
    // Googletest builds a new fixture for each test, so the writes counted here are those of one
    // test.
    TRecordingHost host_;
};

struct THtmlCase {
    const char* name;
    int16_t include;
    TRows expected;
};

TEST_F(HtmlExportTest, OneTextCellPerField) {
    // A record gives a row even when nothing is included. Blanks become &nbsp; where HTML would
    // drop or fold them: both at the start of "  2 Side Rd", but only the second of the two inside
    // "Suite  4 " and the one at its end.
    const THtmlCase cases[] = {
        {"nothing included: empty rows", 0, {{}, {}, {}}},
        {"name: the delimiter, escapes and UTF-8 stay in one cell",
         kIncludeName,
         {{"Smith, Jones &amp; Co"},
          {"&lt;b&gt;&quot;Joe&#39;s&quot;&lt;/b&gt;"},
          {"Caf\xc3\xa9 12/03"}}},
        {"address: leading zeros, empty parts, blanks HTML would fold",
         kIncludeAddress,
         {{"1 Main St", "", "Dover", "A3", "01234"},
          {"&nbsp;&nbsp;2 Side Rd", "Suite &nbsp;4&nbsp;", "Laramie", "WY", "3E5"},
          {"TRUE", "", "Nowhere", "", "00000"}}},
        {"phone and fax as the export writes them, an empty one kept as a cell",
         kIncludePhone | kIncludeFax,
         {{"(302) 555-0101", "(302) 555-0102"}, {"555-0103", ""}, {"", ""}}},
        {"name and contact leave the groups between out",
         kIncludeName | kIncludeContact,
         {{"Smith, Jones &amp; Co", "Ann Lee"},
          {"&lt;b&gt;&quot;Joe&#39;s&quot;&lt;/b&gt;", "Bo"},
          {"Caf\xc3\xa9 12/03", ""}}},
    };
    for (const THtmlCase& c : cases)
        EXPECT_EQ(exportWith(c.include), c.expected) << c.name;
}

TEST_F(HtmlExportTest, EveryFieldInOrder) {
    // The mask takes in name, address, phone, fax and contact. The address alone makes five cells,
    // so a row has 1 + 5 + 1 + 1 + 1 = 9; the third record has nine too, though its phone, fax and
    // contact are empty, which keeps the columns aligned.
    const TRows rows = exportWith(0x1F);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Smith, Jones &amp; Co", "1 Main St", "", "Dover", "A3",
                                        "01234", "(302) 555-0101", "(302) 555-0102", "Ann Lee"}));
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 9u);
}

TEST_F(HtmlExportTest, DocumentDeclaresUtf8AndHoldsOneTable) {
    searchParameters.includeFlags = 0x1F;
    const std::string html = exportHtml();
    // With a start position of 0, rfind can match only at the very beginning.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(html.find("<table>"), html.rfind("<table>"));
    // The 23 is the length of the expected ending: 8 + 7 + 7 characters for the tags and 1 for the
    // line break.
    EXPECT_EQ(html.substr(html.size() - 23), "</table></body></html>\n");
}

TEST_F(HtmlExportTest, ClipboardGetsTheTableBesideTheUnchangedText) {
    searchParameters.includeFlags = 0x1F;
    std::memcpy(searchParameters.delimiters, "ctnc", 4);
    // The first copy goes to a host that takes no table and gives the text to compare with. The
    // second must put down the same text, and each copy counts as one write although the second
    // carries two formats.
    host_.takesTable = false;
    ASSERT_EQ(copySelectedDataToClipboard(), 3);
    const std::string textAlone = host_.clipboard;
    EXPECT_EQ(host_.clipboardHtml, "");

    host_.takesTable = true;
    ASSERT_EQ(copySelectedDataToClipboard(), 3);
    EXPECT_EQ(host_.clipboard, textAlone);
    EXPECT_EQ(host_.clipboardHtml, exportHtml());
    EXPECT_EQ(host_.clipboardWrites, 2);
}

TEST_F(HtmlExportTest, EmptySelectionGivesAnEmptyTable) {
    // Without selected records the copy returns 0 but still writes a table to the clipboard, one
    // with no rows.
    selectedRecordList = nullptr;
    searchParameters.includeFlags = 0x1F;
    ASSERT_EQ(copySelectedDataToClipboard(), 0);
    EXPECT_TRUE(cellsOf(host_.clipboardHtml).empty());
    EXPECT_NE(host_.clipboardHtml.find("<table>\n</table>"), std::string::npos);
}

} // namespace
