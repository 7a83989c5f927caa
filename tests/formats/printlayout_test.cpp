// The print layouts, drawn through a painter of fixed metrics that records
// every line of text: where labels, envelopes, letters and the list put
// their texts, how they shrink and break, and what they refuse.
#include "formats/printlayout.h"
#include "search/clipboardexport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One call of drawText. Positions are in points from the top left corner, with y growing
// downwards, so a line's top is its baseline less the ascent. The width is measured while drawing,
// because the whole font is not kept.
struct TDrawn {
    int page;
    double x;
    double baseline;
    std::string text;
    double size;
    bool bold;
    double width;
};

// Every character is half its size wide; ascent 0.8 and line spacing 1.2
// of the size.
class TFakePainter : public TPagePainter {
  public:
    double textWidth(std::string_view utf8, const TPrintFont& font) override {
        double characters = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and count nothing, so a two-byte é
        // is one character. "Club 1" at 12 points is 6 * 12 * 0.5 = 36 points wide.
        for (const char c : utf8)
            characters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        return characters * font.pointSize * 0.5;
    }
    // The tests repeat these factors to find the box of a line: its top is the baseline - 0.8 *
    // size and its bottom 1.2 * size below that. A change here has to be carried over to them.
    double ascent(const TPrintFont& font) override { return font.pointSize * 0.8; }
    double lineSpacing(const TPrintFont& font) override { return font.pointSize * 1.2; }
    void drawText(double x, double baseline, std::string_view utf8,
                  const TPrintFont& font) override {
        drawn.push_back({page, x, baseline, std::string(utf8), font.pointSize, font.bold,
                         textWidth(utf8, font)});
    }
    // Rules and borders are not recorded, so the indexes into drawn count texts only.
    void drawLine(double, double, double, double, double) override {}

    // The layout does not tell the painter which page it draws; drawAll sets this before each
    // page.
    int page = 0;
    std::vector<TDrawn> drawn;
};

// The texts come back page by page in the order they were drawn, and many tests pick them by
// index.
std::vector<TDrawn> drawAll(const TPrintLayout& layout) {
    TFakePainter painter;
    for (int i = 0; i < layout.pageCount(); ++i) {
        painter.page = i;
        layout.drawPage(i, painter);
    }
    return painter.drawn;
}

// Address 2, fax and business type stay empty. A club therefore has three address lines, or four
// with the contact, and the counts of drawn texts below rest on that.
TPrintRecord club(int i) {
    TPrintRecord r;
    r.name = "Club " + std::to_string(i);
    r.address1 = std::to_string(i) + " Main St";
    r.city = "Dover";
    r.state = "DE";
    r.zip = "19901";
    r.contact = "Ann Lee";
    r.phone = "(302) 555-0101";
    return r;
}

std::vector<TPrintRecord> clubs(int count) {
    std::vector<TPrintRecord> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(club(i));
    return records;
}

// The part must be that of a built-in sheet, as the result of the search is dereferenced
// unchecked. The vector is static because the reference returned must stay valid after the call.
const TLabelSheet& sheetNamed(const char* part) {
    static const std::vector<TLabelSheet> sheets = builtInLabelSheets();
    return *findLabelSheet(sheets, part);
}

} // namespace

TEST(AddressLines, LeaveOutEmptyLinesAndJoinTheLastOne) {
    TPrintRecord r = club(1);
    r.address2 = "Suite 4";
    // The flag puts the contact below the name.
    EXPECT_EQ(addressLines(r, true), (std::vector<std::string>{"Club 1", "Ann Lee", "1 Main St",
                                                               "Suite 4", "Dover, DE 19901"}));
    r.address2.clear();
    r.state.clear();
    // The comma goes with the state: without one, the city and the ZIP are joined by a blank
    // alone.
    EXPECT_EQ(addressLines(r, false),
              (std::vector<std::string>{"Club 1", "1 Main St", "Dover 19901"}));
    r.contact.clear();
    r.city.clear();
    r.zip.clear();
    // Asking for the contact adds no line when it is empty, and the last line goes altogether once
    // city, state and ZIP are all empty.
    EXPECT_EQ(addressLines(r, true), (std::vector<std::string>{"Club 1", "1 Main St"}));
}

TEST(LabelLayout, FillsTheSheetRowByRowFromTheFirstLabelWithinTheMargins) {
    const TLabelSheet& sheet = sheetNamed("5160");
    TFakePainter measure;
    TFailure failure;
    const int records = 61;
    for (const int first : {1, 3, 30}) {
        SCOPED_TRACE(first);
        const auto layout =
            makeLabelLayout(clubs(records), {sheet, first, true}, measure, &failure);
        ASSERT_TRUE(layout) << failure.text();
        // Labels skipped on the first sheet count like used ones, and the division rounds up. From
        // label 30 on, 61 records reach slot 90, and (61 + 30 - 1 + 29) / 30 = 3 full sheets.
        EXPECT_EQ(layout->pageCount(), (records + first - 1 + 29) / 30);
        EXPECT_FALSE(layout->landscape());
        const std::vector<TDrawn> drawn = drawAll(*layout);
        // Name, contact, street and city make four lines a record. The count must hold before the
        // pointer below steps through them in fours.
        ASSERT_EQ(drawn.size(), static_cast<size_t>(records) * 4);
        const TLabelGrid& grid = sheet.grids.front();
        for (int i = 0; i < records; ++i) {
            // Slots count from 0 over all sheets. Starting at label 3, the first record gets slot
            // 2, the third column of the top row; starting at label 30, the second record gets
            // slot 30, the first label of the next page.
            const int slot = i + first - 1;
            const int page = slot / 30;
            const int column = slot % 30 % 3;
            const int row = slot % 30 / 3;
            const double left = grid.x0 + column * grid.dx;
            const double top = grid.y0 + row * grid.dy;
            const TDrawn* lines = &drawn[static_cast<size_t>(i) * 4];
            EXPECT_EQ(lines[0].text, "Club " + std::to_string(i + 1));
            EXPECT_EQ(lines[3].text, "Dover, DE 19901");
            for (int l = 0; l < 4; ++l) {
                const TDrawn& d = lines[l];
                EXPECT_EQ(d.page, page);
                // The four checks keep the whole box of a line, not just its baseline, inside the
                // label less its margin. The 1e-6 allows for rounding.
                EXPECT_GE(d.x, left + sheet.margin - 1e-6);
                EXPECT_LE(d.x + d.width, left + sheet.labelWidth - sheet.margin + 1e-6);
                EXPECT_GE(d.baseline - 0.8 * d.size, top + sheet.margin - 1e-6);
                EXPECT_LE(d.baseline - 0.8 * d.size + 1.2 * d.size,
                          top + sheet.labelHeight - sheet.margin + 1e-6);
            }
        }
    }
}

TEST(LabelLayout, ShrinksALongNameAndLeavesNoBlankLine) {
    const TLabelSheet& sheet = sheetNamed("5160");
    TFakePainter measure;
    std::vector<TPrintRecord> records = clubs(2);
    // These 42 characters take 42 * 6 = 252 points at 12 points, but the label is only 189 wide.
    // Even before margins are taken off, the size has to drop below 9.
    records[0].name = "The Very Long Name of a Jazz Club Downtown";
    const auto layout = makeLabelLayout(records, {sheet, 1, false}, measure);
    ASSERT_TRUE(layout);
    const std::vector<TDrawn> drawn = drawAll(*layout);
    // Two records of three lines, as the contact is left out: indexes 0 to 2 are the long name's
    // label and 3 to 5 the other.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_LT(drawn[0].size, 12.0);
    EXPECT_GE(drawn[0].size, kSmallestPointSize);
    EXPECT_LE(drawn[0].width, sheet.labelWidth - 2 * sheet.margin + 1e-6);
    // One font for a label's lines; the short record keeps the largest.
    EXPECT_EQ(drawn[1].size, drawn[0].size);
    EXPECT_EQ(drawn[3].size, 12.0);
    // The empty address 2 leaves no gap: the lines follow one spacing apart.
    for (const size_t i : {1u, 2u})
        EXPECT_NEAR(drawn[i].baseline - drawn[i - 1].baseline, 1.2 * drawn[i].size, 1e-9);
}

TEST(LabelLayout, RefusesWhatCannotBeMade) {
    const TLabelSheet& sheet = sheetNamed("5167");
    TFakePainter measure;
    std::vector<TPrintRecord> records = clubs(3);
    // At 6 points these 49 characters are 147 points wide, and the label only 1.75 inches or 126.
    records[1].name = "A Name Far Too Long For The Smallest Label Of All";
    // This record fails by height: four lines at 6 points need 4 * 7.2 = 28.8 points, and a label
    // 36 high with margins of at least 4.5 leaves 27. It is the "1 other record" of the message,
    // which names only the first.
    records[2].address2 = "Suite 4";
    struct Case {
        std::vector<TPrintRecord> records;
        int first;
        const char* message;
    } cases[] = {
        {records, 1,
         "The record \"A Name Far Too Long For The Smallest Label Of All\" does not fit on a "
         "label of Avery 5167, even at 6 pt. 1 other record does not fit either."},
        {clubs(1), 81, "The first label must be from 1 to 80 on a sheet of Avery 5167."},
        {clubs(1), 0, "The first label must be from 1 to 80 on a sheet of Avery 5167."},
        {{}, 1, "The search found no records to print."},
    };
    for (const Case& c : cases) {
        TFailure failure;
        EXPECT_FALSE(makeLabelLayout(c.records, {sheet, c.first, false}, measure, &failure));
        EXPECT_EQ(failure.text(), c.message);
    }
}

TEST(EnvelopeLayout, PutsTheBlockRightOfCentreBelowTheMiddleAndTheSenderTopLeft) {
    TFakePainter measure;
    for (const TEnvelopeSize& size : envelopeSizes()) {
        SCOPED_TRACE(size.name);
        TFailure failure;
        // The sender's text comes with CR LF and a break at its end, and must still give just
        // three lines.
        const auto layout = makeEnvelopeLayout(
            clubs(2), {size.name, "Tourbook Agency\r\n9 Elm Rd\r\nNashville, TN 37201\r\n", false},
            measure, &failure);
        ASSERT_TRUE(layout) << failure.text();
        EXPECT_EQ(layout->pageCount(), 2);
        EXPECT_TRUE(layout->landscape());
        const TPageSize page = layout->pageSize();
        EXPECT_GT(page.width, page.height);
        const std::vector<TDrawn> drawn = drawAll(*layout);
        // Each of the two envelopes has three lines of sender and three of address.
        ASSERT_EQ(drawn.size(), 12u);
        for (const TDrawn& d : drawn) {
            // A drawn text does not say which block it belongs to, so the sender is told by its
            // wording, which no club shares.
            const bool sender = d.text == "Tourbook Agency" || d.text == "9 Elm Rd" ||
                                d.text == "Nashville, TN 37201";
            const double top = d.baseline - 0.8 * d.size;
            EXPECT_GE(d.x, 0);
            EXPECT_LE(d.x + d.width, page.width);
            EXPECT_LE(top + 1.2 * d.size, page.height);
            if (sender) {
                // The sender must end before the middle both ways, while the address starts below
                // the middle and past 40 percent of the width.
                EXPECT_LT(d.x + d.width, page.width / 2) << d.text;
                EXPECT_LT(top + 1.2 * d.size, page.height / 2) << d.text;
            } else {
                EXPECT_GT(d.x, page.width * 0.4) << d.text;
                EXPECT_GT(top, page.height / 2) << d.text;
            }
        }
        // The sender is drawn first: 0 to 2 are its lines on the first envelope, 3 to 5 the
        // address, and 6 starts the second envelope.
        EXPECT_EQ(drawn[3].text, "Club 1");
        EXPECT_EQ(drawn[5].page, 0);
        EXPECT_EQ(drawn[6].page, 1);
        EXPECT_EQ(drawn[9].text, "Club 2");
    }
    TFailure failure;
    EXPECT_FALSE(makeEnvelopeLayout(clubs(1), {"C4", "", false}, measure, &failure));
    EXPECT_EQ(failure.text(), "There is no envelope \"C4\": choose #10, DL or C5.");
}

TEST(LetterLayout, FillsThePlaceholdersOneLetterFromEachNewPage) {
    TFakePainter measure;
    TLetterOptions options;
    // The empty address 2 leaves no line; the empty line of the text stays.
    options.templateText = "{date}\n{name}\n{address1}\n{address2}\n{city}, {state} {zip}\n\n"
                           "Dear {contact},\n"
                           "call {phone} {fax}or write; {business type}. {unclosed\n";
    // The date is handed in as text, so the result does not depend on the day of the run.
    options.dateText = "01/01/27";
    std::vector<TPrintRecord> records = clubs(2);
    records[0].businessType = "Club";
    const auto layout = makeLetterLayout(records, options, measure);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pageCount(), 2);
    const std::vector<TDrawn> drawn = drawAll(*layout);
    std::vector<std::string> first;
    for (const TDrawn& d : drawn) {
        if (d.page == 0)
            first.push_back(d.text);
        EXPECT_GE(d.x, 72.0);
        EXPECT_GE(d.baseline - 0.8 * d.size, 72.0);
    }
    EXPECT_EQ(first, (std::vector<std::string>{"01/01/27", "Club 1", "1 Main St", "Dover, DE 19901",
                                               "Dear Ann Lee,",
                                               "call (302) 555-0101 or write; Club. {unclosed"}));
    // The empty line stays: the greeting is two spacings below the city.
    EXPECT_NEAR(drawn[4].baseline - drawn[3].baseline, 2 * 1.2 * 11, 1e-9);
    // The first letter draws six texts, its empty line drawing none, so index 6 is the date of the
    // second.
    EXPECT_EQ(drawn[6].text, "01/01/27");
    EXPECT_EQ(drawn[6].page, 1);
    EXPECT_EQ(drawn[6].baseline, drawn[0].baseline);
}

TEST(LetterLayout, DropsALineOfEmptyPlaceholdersOnly) {
    TFakePainter measure;
    std::vector<TPrintRecord> records = clubs(1);
    records[0].contact.clear();
    // The expected lines stand for positions on the page: an empty entry is a line left blank,
    // while a dropped line has no entry and the next one moves up into its place.
    struct Case {
        const char* text;
        std::vector<std::string> lines; // one spacing apart from the top
    } cases[] = {
        {"{contact}\n{name}\n{address2} \nBye", {"Club 1", "Bye"}},
        {"{address2}\n\nHi {contact}\n", {"", "Hi"}},
        {"{name}{contact}\r\n{zip}", {"Club 1", "19901"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLetterOptions options;
        options.templateText = c.text;
        // The layout is a temporary that lives until the end of this statement, which is enough
        // because the drawn texts are copies.
        const std::vector<TDrawn> drawn = drawAll(*makeLetterLayout(records, options, measure));
        std::vector<std::string> lines;
        for (const TDrawn& d : drawn) {
            const auto line = static_cast<size_t>(std::lround((d.baseline - 72 - 8.8) / 13.2));
            // Growing the vector fills lines that drew nothing with empty texts, which is how a
            // blank line shows up in the comparison.
            lines.resize(std::max(lines.size(), line + 1));
            lines[line] = d.text;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(LetterLayout, WrapsWithinTheMarginsAndBreaksALongLetter) {
    TFakePainter measure;
    TLetterOptions options;
    // The forty words make 270 characters. At 5.5 points each they come to 1485 points, against
    // 612 - 2 * 72 = 468 between the margins, so each paragraph wraps to at least four lines.
    // Thirty of them make 120 lines or more, and a page holds 648 / 13.2, or 49.
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    for (int i = 0; i < 30; ++i)
        options.templateText += "{name}: " + paragraph + "\n";
    const auto layout = makeLetterLayout(clubs(2), options, measure);
    ASSERT_TRUE(layout);
    const std::vector<TDrawn> drawn = drawAll(*layout);
    for (const TDrawn& d : drawn) {
        EXPECT_LE(d.x + d.width, 612.0 - 72.0 + 1e-6);
        EXPECT_LE(d.baseline - 0.8 * d.size + 1.2 * d.size, 792.0 - 72.0 + 1e-6);
    }
    // The second letter starts on a page of its own at the top, after the
    // pages of the first.
    const auto second = std::find_if(drawn.begin(), drawn.end(),
                                     [](const TDrawn& d) { return d.text.starts_with("Club 2:"); });
    // The search result is dereferenced below, and also stepped back from, which needs a text
    // before it.
    ASSERT_NE(second, drawn.end());
    EXPECT_GE(second->page, 2);
    // The names "Club 1" and "Club 2" are equally long, so both letters break alike and the second
    // starts exactly halfway through the pages.
    EXPECT_EQ(layout->pageCount(), 2 * second->page);
    // The text drawn just before is on the page directly ahead, so no blank page separates the
    // letters.
    EXPECT_EQ(std::prev(second)->page, second->page - 1);
    EXPECT_EQ(second->baseline, drawn.front().baseline);
}

TEST(LetterLayout, NamesTheFirstUnknownPlaceholder) {
    EXPECT_EQ(unknownLetterPlaceholder("Dear {contact}, {title} {Name}"), "{title}");
    // Blanks inside the braces count: "{ and }" is taken as a placeholder, and an unknown one.
    EXPECT_EQ(unknownLetterPlaceholder("{name} { and } {}"), "{ and }");
    // In "{{zip}" the first brace is plain text and the second opens the placeholder. A brace
    // whose partner comes only after a line break opens none.
    EXPECT_EQ(unknownLetterPlaceholder("{name} {business type} {{zip} a { b\n}"), "");
    TFakePainter measure;
    TFailure failure;
    TLetterOptions options;
    options.templateText = "Dear {first name},";
    EXPECT_FALSE(makeLetterLayout(clubs(1), options, measure, &failure));
    EXPECT_EQ(failure.text(), "The letter template has an unknown placeholder {first name}.");
}

TEST(ListLayout, RepeatsTheHeaderAndNumbersThePages) {
    TFakePainter measure;
    TListOptions options;
    // Two columns are included, so each page begins with two header texts and ends with two of the
    // footer, the date and the page number.
    options.includeFlags = kIncludeName | kIncludePhone;
    options.dateText = "12/31/26";
    const auto layout = makeListLayout(clubs(150), options, measure);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->landscape());
    const int pages = layout->pageCount();
    ASSERT_GE(pages, 2);
    const std::vector<TDrawn> drawn = drawAll(*layout);
    std::vector<std::string> rows;
    for (int page = 0; page < pages; ++page) {
        std::vector<TDrawn> on;
        for (const TDrawn& d : drawn) {
            if (d.page == page)
                on.push_back(d);
        }
        ASSERT_GE(on.size(), 4u);
        EXPECT_EQ(on[0].text, "Name");
        EXPECT_TRUE(on[0].bold);
        EXPECT_EQ(on[1].text, "Phone");
        EXPECT_EQ(on[on.size() - 2].text, "12/31/26");
        EXPECT_EQ(on.back().text,
                  "Page " + std::to_string(page + 1) + " of " + std::to_string(pages));
        // Only the texts between header and footer are rows. Writing i + 2 on the left avoids a
        // subtraction from an unsigned size.
        for (size_t i = 2; i + 2 < on.size(); ++i) {
            // What hangs below the baseline is 1.2 - 0.8 = 0.4 of the 9 point size, and it must
            // end above the bottom margin of 36.
            EXPECT_LE(on[i].baseline + 0.4 * 9, 792.0 - 36.0);
            if (on[i].text.starts_with("Club "))
                rows.push_back(on[i].text);
        }
    }
    // All 150 names, with the right ones at both ends, show that no row is lost or repeated where
    // a page breaks.
    ASSERT_EQ(rows.size(), 150u);
    EXPECT_EQ(rows.front(), "Club 1");
    EXPECT_EQ(rows.back(), "Club 150");
}

TEST(ListLayout, TurnsAcrossWhenTheColumnsNeedIt) {
    TFakePainter measure;
    std::vector<TPrintRecord> records = clubs(3);
    // At 9 points, 60 characters are 270 points wide, so the three long columns alone need 810.
    // That exceeds the 540 of an upright page and also the 720 of a turned one, so the layout has
    // to turn and still cut.
    records[0].name = std::string(60, 'N');
    records[0].contact = std::string(60, 'C');
    records[0].address1 = std::string(60, 'A');
    TListOptions options;
    options.includeFlags =
        kIncludeName | kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact;
    const auto layout = makeListLayout(records, options, measure);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->landscape());
    EXPECT_GT(layout->pageSize().width, layout->pageSize().height);
    std::vector<std::string> texts;
    for (const TDrawn& d : drawAll(*layout)) {
        EXPECT_LE(d.x + d.width, layout->pageSize().width - 36.0 + 1e-6) << d.text;
        texts.push_back(d.text);
    }
    // The long texts are cut; the short columns keep their whole texts.
    for (const char* whole : {"(302) 555-0101", "State", "DE", "19901", "Club 2"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), whole), texts.end()) << whole;
    // The full name must not appear anywhere, as it could not be drawn without being cut.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), records[0].name), texts.end());
    // With short names as the only column, the same options stay upright, so the turn comes from
    // the width needed.
    options.includeFlags = kIncludeName;
    EXPECT_FALSE(makeListLayout(clubs(3), options, measure)->landscape());
}
