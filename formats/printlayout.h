// The pages of a print job (mailing labels, envelopes, letters, a list of
// the records), laid out without a windowing system: a layout computes the
// positions, the font sizes and the page breaks, and draws each page
// through a TPagePainter, which the layer implements for the screen's
// preview, the printer and a PDF file alike. Every text is UTF-8.
#pragma once

#include "base/failure.h"
#include "formats/labelcatalogue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One font of the pages: the layer's one face, in a size and a weight.
struct TPrintFont {
    double pointSize;
    bool bold = false;
};

// Draws pages; positions in points (1/72 in) from the page's top-left
// corner. A painter that only measures (to lay the pages out) may draw
// nothing.
class TPagePainter {
  public:
    virtual ~TPagePainter();
    // The advance of the text in points.
    virtual double textWidth(std::string_view utf8, const TPrintFont& font) = 0;
    // From the top of a line to its baseline.
    virtual double ascent(const TPrintFont& font) = 0;
    // From one baseline to the next.
    virtual double lineSpacing(const TPrintFont& font) = 0;
    virtual void drawText(double x, double baseline, std::string_view utf8,
                          const TPrintFont& font) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, double width) = 0;
};

// Points, as the page is printed (a landscape page is wider than high).
struct TPageSize {
    double width;
    double height;
};

// The pages of one print job, each drawn on demand: a preview draws any
// page, a PDF all of them in turn.
class TPrintLayout {
  public:
    virtual ~TPrintLayout();
    virtual TPageSize pageSize() const = 0;
    // Whether the pages are printed across (pageSize() is then already
    // the turned size).
    virtual bool landscape() const = 0;
    virtual int pageCount() const = 0;
    // index from 0.
    virtual void drawPage(int index, TPagePainter& painter) const = 0;
};

// One record as it is printed, its texts converted to UTF-8.
struct TPrintRecord {
    std::string name;
    std::string contact;
    std::string address1;
    std::string address2;
    std::string city;
    std::string state; // the abbreviation, empty without a state
    std::string zip;
    std::string phone; // as the clipboard writes it: "(212) 555-0100"
    std::string fax;
    std::string businessType;
};

// The records of selectedRecordList in chain order (the records that the
// export of the search writes), with the reference tables loaded.
std::vector<TPrintRecord> selectedPrintRecords();

// The address lines of a record, empty ones left out: the name; the
// contact when includeContact; address 1; address 2; "City, ST ZIP" (a
// record without a state has "City ZIP").
std::vector<std::string> addressLines(const TPrintRecord& record, bool includeContact);

// The smallest size a label's or an envelope's text shrinks to.
inline constexpr double kSmallestPointSize = 6.0;

struct TLabelOptions {
    TLabelSheet sheet;
    // The label of the first sheet that gets the first record, from 1 (a
    // sheet already partly used).
    int firstLabel = 1;
    bool includeContact = false;
};

struct TEnvelopeOptions {
    // "#10", "DL" or "C5" (envelopeSizes()).
    std::string envelope = "#10";
    // Lines of the sender, printed top left; none when empty.
    std::string returnAddress;
    bool includeContact = false;
};

struct TLetterOptions {
    // The letter with its placeholders: {name}, {contact}, {address1},
    // {address2}, {city}, {state}, {zip}, {phone}, {fax}, {business type}
    // and {date}. A line break is a paragraph's end; the text is wrapped
    // to the page between margins of 1 inch.
    std::string templateText;
    // What {date} becomes: today's date as the locale writes it.
    std::string dateText;
    // US Letter unless given.
    TPageSize page{612.0, 792.0};
};

// The first placeholder of a letter template that is none of those of
// TLetterOptions, with its braces ("{title}"); empty when there is none.
std::string unknownLetterPlaceholder(std::string_view templateText);

struct TListOptions {
    // The field groups of the search (the kInclude flags of
    // searchParameters.includeFlags): their columns, in the export's order.
    int16_t includeFlags = 0;
    // The search's date, printed in every page's footer.
    std::string dateText;
    // US Letter unless given; turned to landscape when the columns need it.
    TPageSize page{612.0, 792.0};
};

// The envelope sizes by name, in points across (width > height).
struct TEnvelopeSize {
    const char* name;
    TPageSize size;
};
const std::vector<TEnvelopeSize>& envelopeSizes();

// Each factory measures the texts with measure (the painter whose fonts
// the pages are drawn in) and returns the layout, or null with the failure
// and nothing made:
// - labels: "The record "NAME" does not fit on a label of SHEET, even at
//   6 pt." for the first record that cannot fit (and how many others);
//   a first label outside the sheet;
// - envelopes: an unknown envelope; a record whose block cannot fit;
// - letters: "The letter template has an unknown placeholder {WORD}." for
//   the first one;
// - list: none fails.
// The layout keeps its own copy of the records.
std::unique_ptr<TPrintLayout> makeLabelLayout(const std::vector<TPrintRecord>& records,
                                              const TLabelOptions& options, TPagePainter& measure,
                                              TFailure* failure = nullptr);
std::unique_ptr<TPrintLayout> makeEnvelopeLayout(const std::vector<TPrintRecord>& records,
                                                 const TEnvelopeOptions& options,
                                                 TPagePainter& measure,
                                                 TFailure* failure = nullptr);
std::unique_ptr<TPrintLayout> makeLetterLayout(const std::vector<TPrintRecord>& records,
                                               const TLetterOptions& options, TPagePainter& measure,
                                               TFailure* failure = nullptr);
std::unique_ptr<TPrintLayout> makeListLayout(const std::vector<TPrintRecord>& records,
                                             const TListOptions& options, TPagePainter& measure,
                                             TFailure* failure = nullptr);
