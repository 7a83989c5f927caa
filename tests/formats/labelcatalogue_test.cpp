// The label catalogue: the built-in sheets and the reader of label
// template files, on a small template file of the tests.
#include "base/textreader.h"
#include "formats/labelcatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path also serves as an expected value: each sheet read keeps the name of its file as its
// source.
const std::string kTemplates = TOURBOOK_SOURCE_DIR "/tests/formats/data/label-templates.xml";

std::vector<TLabelSheet> readFixture() {
    std::string xml;
    EXPECT_EQ(readWholeFile(kTemplates.c_str(), 1 << 20, xml), 1);
    std::vector<TLabelSheet> sheets;
    TFailure failure;
    // The result is the number of sheets taken from the file; a text that is no template file
    // gives -1 instead.
    EXPECT_EQ(readLabelTemplates(xml, kTemplates, sheets, &failure), 6) << failure.text();
    return sheets;
}

} // namespace

TEST(LabelCatalogue, BuiltInSheetsHaveTheirPublishedCounts) {
    // Sizes are in inches here and in points in the sheets, 72 to the inch: the 2.625 of 5160 must
    // come out as 189. Those written with / 25.4 are millimetres.
    struct Case {
        const char* part;
        int labels;
        const char* paper;
        double width; // inches
        double height;
    } cases[] = {
        {"5160", 30, "US Letter", 2.625, 1},
        {"5161", 20, "US Letter", 4, 1},
        {"5162", 14, "US Letter", 4, 4.0 / 3},
        {"5163", 10, "US Letter", 4, 2},
        {"5164", 6, "US Letter", 4, 10.0 / 3},
        {"5167", 80, "US Letter", 1.75, 0.5},
        {"L7160", 21, "A4", 2.5, 1.5},
        {"L7161", 18, "A4", 2.5, 46.6 / 25.4},
        {"L7162", 16, "A4", 99.1 / 25.4, 33.9 / 25.4},
        {"L7163", 14, "A4", 99.1 / 25.4, 1.5},
        {"L7173", 10, "A4", 99.1 / 25.4, 57 / 25.4},
        {"3422", 24, "A4", 70 / 25.4, 35 / 25.4},
    };
    const std::vector<TLabelSheet> sheets = builtInLabelSheets();
    // With as many sheets as cases, and every part found below, no built-in sheet goes unchecked.
    ASSERT_EQ(sheets.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const TLabelSheet* sheet = findLabelSheet(sheets, c.part);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->labelsPerSheet(), c.labels);
        EXPECT_EQ(sheet->paper, c.paper);
        EXPECT_NEAR(sheet->labelWidth, c.width * 72, 0.01);
        EXPECT_NEAR(sheet->labelHeight, c.height * 72, 0.01);
        // A sixteenth of an inch, or 4.5 points.
        EXPECT_GE(sheet->margin, 72.0 / 16);
        // Every label lies on the page.
        for (const TLabelGrid& g : sheet->grids) {
            EXPECT_GE(g.x0, 0);
            // The last column starts nx - 1 steps after the first, and its right edge lies one
            // label's width further on. The 0.01 leaves room for rounding in sizes converted from
            // millimetres.
            EXPECT_LE(g.x0 + (g.nx - 1) * g.dx + sheet->labelWidth, sheet->pageWidth + 0.01);
            EXPECT_LE(g.y0 + (g.ny - 1) * g.dy + sheet->labelHeight, sheet->pageHeight + 0.01);
        }
    }
}

TEST(LabelCatalogue, ReadsRectangularTemplatesAndTheirEquivalents) {
    const std::vector<TLabelSheet> sheets = readFixture();
    // The names are checked in order first because everything below goes by index: 0 and 1 are
    // sheets of their own, 2 is the equivalent of 200 and 5 that of 100.
    std::vector<std::string> names;
    for (const TLabelSheet& sheet : sheets)
        names.push_back(sheet.name());
    // Round labels, their equivalent and an unknown paper are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Acme 100", "Acme 200", "Other 9200", "Acme 300",
                                               "Zeta 5160", "Acme 101"}));
    const TLabelSheet& a = sheets[0];
    EXPECT_EQ(a.description, "Address & Return Labels");
    EXPECT_EQ(a.paper, "US Letter");
    // Letter paper is 8.5 inches wide, and 8.5 * 72 = 612. The label is 2.5 inches or 180 points
    // wide, so a step of 198 leaves a gap of 18 between columns.
    EXPECT_DOUBLE_EQ(a.pageWidth, 612);
    EXPECT_DOUBLE_EQ(a.labelWidth, 180);
    EXPECT_DOUBLE_EQ(a.labelHeight, 72);
    EXPECT_DOUBLE_EQ(a.margin, 9);
    ASSERT_EQ(a.grids.size(), 1u);
    EXPECT_DOUBLE_EQ(a.grids[0].x0, 18);
    EXPECT_DOUBLE_EQ(a.grids[0].dx, 198);
    EXPECT_EQ(a.labelsPerSheet(), 30);
    EXPECT_EQ(a.source, kTemplates);

    const TLabelSheet& b = sheets[1];
    EXPECT_EQ(b.paper, "A4");
    // 70 mm make 70 * 72 / 25.4, about 198.43 points. That is no whole number, so it is compared
    // with a tolerance.
    EXPECT_NEAR(b.labelWidth, 70 * 72 / 25.4, 1e-9);
    EXPECT_NEAR(b.labelHeight, 35 * 72 / 25.4, 1e-9);
    EXPECT_DOUBLE_EQ(b.margin, 5);
    EXPECT_EQ(b.labelsPerSheet(), 8);
    EXPECT_EQ(sheets[3].paper, "Other");
    EXPECT_DOUBLE_EQ(sheets[3].pageHeight, 432);

    // An equivalent keeps its name and takes the geometry of its sheet.
    const TLabelSheet& e = sheets[5];
    // Only the part is kept here, without the brand.
    EXPECT_EQ(e.equivalentOf, "100");
    EXPECT_DOUBLE_EQ(e.labelWidth, 180);
    EXPECT_EQ(e.labelsPerSheet(), 30);
    EXPECT_EQ(sheets[2].equivalentOf, "200");
    EXPECT_EQ(sheets[2].labelsPerSheet(), 8);
}

TEST(LabelCatalogue, FindsASheetByNameOrByAPartOfItsOwn) {
    // The built-in sheets must come first: the index 12 below counts on twelve of them standing
    // ahead of those from the file.
    std::vector<TLabelSheet> sheets = builtInLabelSheets();
    for (TLabelSheet& sheet : readFixture())
        sheets.push_back(std::move(sheet));
    // A name is either brand and part, with case ignored, or the part alone. A part alone is
    // refused when several sheets share it, unless a built-in sheet is among them: "5160" finds
    // Avery although Zeta has one too, while "100" is refused.
    struct Case {
        const char* name;
        const char* found; // null: refused with message
        const char* message;
    } cases[] = {
        {"Avery 5160", "Avery 5160", ""},
        {"avery l7160", "Avery L7160", ""},
        {"101", "Acme 101", ""},
        // A part that a built-in sheet shares is the built-in sheet's.
        {"5160", "Avery 5160", ""},
        {"Zeta 5160", "Zeta 5160", ""},
        {"100", nullptr,
         "\"100\" is the part of several sheets: Acme 100, Zeta 100; give the "
         "brand too."},
        {"Acme 400", nullptr, "No label sheet is named \"Acme 400\"."},
        {"", nullptr, "No label sheet is named \"\"."},
    };
    // Zeta 100 is an equivalent in another brand, with no sheet of its own
    // to take: it is added here as a copy so that the part is shared.
    TLabelSheet zeta = sheets[12];
    zeta.brand = "Zeta";
    sheets.push_back(zeta);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFailure failure;
        const TLabelSheet* sheet = findLabelSheet(sheets, c.name, &failure);
        if (c.found) {
            ASSERT_TRUE(sheet) << failure.text();
            EXPECT_EQ(sheet->name(), c.found);
        } else {
            EXPECT_FALSE(sheet);
            EXPECT_EQ(failure.text(), c.message);
        }
    }
}

TEST(LabelCatalogue, RefusesWhatIsNotATemplateFile) {
    // A wrong root element, a file that breaks off inside a tag and an empty text. Each must give
    // -1, add no sheet and name the file in its message.
    for (const char* xml :
         {"<html><body/></html>", "<Glabels-templates><Template brand=\"A\"", ""}) {
        SCOPED_TRACE(xml);
        std::vector<TLabelSheet> sheets;
        TFailure failure;
        // The text is passed in directly; "x.xml" is only the name to report.
        EXPECT_EQ(readLabelTemplates(xml, "x.xml", sheets, &failure), -1);
        EXPECT_TRUE(sheets.empty());
        EXPECT_NE(failure.text().find("x.xml"), std::string::npos) << failure.text();
    }
}

TEST(LabelCatalogue, ReadsAFolderOfTemplates) {
    const std::vector<TLabelSheet> sheets =
        readLabelTemplateFolder(TOURBOOK_SOURCE_DIR "/tests/formats/data");
    // Six is the count of the fixture file alone, so another template file with usable sheets in
    // that folder changes it. A folder that does not exist gives an empty list and no failure.
    EXPECT_EQ(sheets.size(), 6u);
    EXPECT_TRUE(readLabelTemplateFolder("/nonexistent/folder").empty());
}
