// The list: a table of the records with the columns of the search's field
// groups, the header row on every page and "Page X of Y" with the search's
// date in the footer; printed across the page when the columns need it.
#include "formats/printlayout.h"
#include "formats/printtext.h"
#include "search/clipboardexport.h"

#include <algorithm>
#include <functional>

namespace {

// Turns the records into a printable table in two stages. makeListLayout does the deciding: it
// picks the columns from the include flags, takes each cell's text out of the records, measures
// it, then settles the column widths, the page's orientation and the rows per page. TListLayout
// keeps those results and only draws them, any page on its own. Both stages must use the same
// fonts and vertical offsets, or text would overrun its column or rows would run into the footer.
constexpr double kListSize = 9.0;
constexpr double kListMargin = 36.0;
// Room between two columns.
constexpr double kColumnGap = 8.0;
// No column is made wider than this for one long text.
constexpr double kWidestColumn = 200.0;

// The text function is needed only while the rows are built; drawing uses the header and the
// width. The width stays 0 until makeListLayout has measured.
struct TColumn {
    const char* header;
    std::function<std::string(const TPrintRecord&)> text;
    double width = 0;
};

// The order of the columns here is their order on the page and the order of the cells in each row.
// The result is never empty, which the count of gaps in makeListLayout relies on.
std::vector<TColumn> columnsFor(int16_t includeFlags) {
    std::vector<TColumn> columns;
    if (includeFlags & kIncludeName)
        columns.push_back({"Name", [](const TPrintRecord& r) { return r.name; }});
    if (includeFlags & kIncludeAddress) {
        columns.push_back({"Address", [](const TPrintRecord& r) {
                               // The comma appears only between two filled lines: "12 Main St" and
                               // "Suite 4" give "12 Main St, Suite 4", while one line alone stands
                               // without it.
                               if (r.address2.empty())
                                   return r.address1;
                               if (r.address1.empty())
                                   return r.address2;
                               return r.address1 + ", " + r.address2;
                           }});
        columns.push_back({"City", [](const TPrintRecord& r) { return r.city; }});
        columns.push_back({"State", [](const TPrintRecord& r) { return r.state; }});
        columns.push_back({"ZIP", [](const TPrintRecord& r) { return r.zip; }});
    }
    if (includeFlags & kIncludePhone)
        columns.push_back({"Phone", [](const TPrintRecord& r) { return r.phone; }});
    if (includeFlags & kIncludeFax)
        columns.push_back({"Fax", [](const TPrintRecord& r) { return r.fax; }});
    if (includeFlags & kIncludeContact)
        columns.push_back({"Contact", [](const TPrintRecord& r) { return r.contact; }});
    // A search that includes no group still lists the names.
    if (columns.empty())
        columns.push_back({"Name", [](const TPrintRecord& r) { return r.name; }});
    return columns;
}

class TListLayout : public TPrintLayout {
  public:
    // perPage must be at least 1, as pageCount divides by it, and each row needs a cell for every
    // column, as drawPage indexes the rows by column.
    TListLayout(TPageSize size, std::vector<TColumn> columns,
                std::vector<std::vector<std::string>> rows, size_t perPage, std::string date)
        : size_(size), columns_(std::move(columns)), rows_(std::move(rows)), perPage_(perPage),
          date_(std::move(date)) {}

    TPageSize pageSize() const override { return size_; }
    bool landscape() const override { return size_.width > size_.height; }
    int pageCount() const override {
        // Rounds up, so that a part-filled last page counts: 41 rows at 20 a page give (41 + 19) /
        // 20 = 3.
        return static_cast<int>(std::max<size_t>(1, (rows_.size() + perPage_ - 1) / perPage_));
    }

    void drawPage(int index, TPagePainter& painter) const override {
        const TPrintFont font{kListSize};
        const TPrintFont bold{kListSize, true};
        const double spacing = painter.lineSpacing(font);
        // drawText takes the baseline, so the ascent is added to put the top of the letters at the
        // margin.
        double baseline = kListMargin + painter.ascent(bold);
        double x = kListMargin;
        for (const TColumn& column : columns_) {
            painter.drawText(x, baseline, cutToWidth(column.header, column.width, bold, painter),
                             bold);
            x += column.width + kColumnGap;
        }
        // The 1 here and the 2 below make up the 3 that makeListLayout takes off the page's height
        // with the header; change them together.
        const double rule = kListMargin + spacing + 1;
        painter.drawLine(kListMargin, rule, size_.width - kListMargin, rule, 0.5);
        baseline = rule + 2 + painter.ascent(font);
        // index counts from 0: with 40 rows a page, index 1 draws rows 40 to 79. The last page
        // stops at the end of the rows.
        const size_t first = static_cast<size_t>(index) * perPage_;
        const size_t end = std::min(rows_.size(), first + perPage_);
        for (size_t row = first; row < end; ++row) {
            x = kListMargin;
            for (size_t c = 0; c < columns_.size(); ++c) {
                const std::string& text = rows_[row][c];
                // An empty cell draws nothing, but x still moves on, which keeps the later cells
                // under their headers.
                if (!text.empty()) {
                    painter.drawText(x, baseline,
                                     cutToWidth(text, columns_[c].width, font, painter), font);
                }
                x += columns_[c].width + kColumnGap;
            }
            baseline += spacing;
        }
        const double footer = size_.height - kListMargin + painter.ascent(font);
        if (!date_.empty())
            painter.drawText(kListMargin, footer, date_, font);
        const std::string page =
            "Page " + std::to_string(index + 1) + " of " + std::to_string(pageCount());
        // Starting its own width before the right margin aligns the page number to the right.
        painter.drawText(size_.width - kListMargin - painter.textWidth(page, font), footer, page,
                         font);
    }

  private:
    TPageSize size_;
    std::vector<TColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
    size_t perPage_;
    std::string date_;
};

} // namespace

// measure serves only to measure and is not kept. The layout owns copies of all texts, so the
// records need not outlive this call.
std::unique_ptr<TPrintLayout> makeListLayout(const std::vector<TPrintRecord>& records,
                                             const TListOptions& options, TPagePainter& measure,
                                             TFailure* failure) {
    if (records.empty()) {
        fail(failure, noRecordsFailure());
        return nullptr;
    }
    const TPrintFont font{kListSize};
    const TPrintFont bold{kListSize, true};
    std::vector<TColumn> columns = columnsFor(options.includeFlags);
    std::vector<std::vector<std::string>> rows;
    rows.reserve(records.size());
    // Starting from the bold header's width keeps a column of short or empty cells wide enough for
    // its heading.
    for (TColumn& column : columns)
        column.width = measure.textWidth(column.header, bold);
    for (const TPrintRecord& record : records) {
        std::vector<std::string> row;
        row.reserve(columns.size());
        for (TColumn& column : columns) {
            row.push_back(column.text(record));
            // A column that has reached the limit cannot grow, so its later cells need no
            // measuring. A header of 30 with cells of 80 and 260 goes from 30 to 80 to 200. The
            // row keeps the full text; it is cut only when drawn.
            if (column.width < kWidestColumn) {
                column.width = std::min(
                    kWidestColumn, std::max(column.width, measure.textWidth(row.back(), font)));
            }
        }
        rows.push_back(std::move(row));
    }
    double total = kColumnGap * static_cast<double>(columns.size() - 1);
    for (const TColumn& column : columns)
        total += column.width;
    TPageSize size = options.page;
    // Only the lengths of the two sides count, not which way round the page was given. On a 612 by
    // 792 page, columns totalling 600 exceed the upright room of 540, so the list is printed
    // across, where 720 is free.
    const double narrow = std::min(size.width, size.height);
    const double wide = std::max(size.width, size.height);
    // Across the page when the columns are wider than the page is; narrower
    // columns still when they are wider than a page across.
    size = total > narrow - 2 * kListMargin ? TPageSize{wide, narrow} : TPageSize{narrow, wide};
    const double room = size.width - 2 * kListMargin;
    if (total > room) {
        // The widest columns give up room, down to a common width, so that
        // the short ones (the state, the ZIP code, the phone numbers) are
        // never cut.
        const double gaps = kColumnGap * static_cast<double>(columns.size() - 1);
        std::vector<double> widths;
        for (const TColumn& column : columns)
            widths.push_back(column.width);
        // The copy is sorted, not the columns, which must keep their order on the page.
        std::sort(widths.begin(), widths.end());
        double left = room - gaps;
        double cap = left / static_cast<double>(widths.size());
        for (size_t i = 0; i < widths.size(); ++i) {
            // Each width is compared with an equal share of what the narrower ones left over. For
            // 600 and widths 40, 100, 300 and 400 the shares are 150, 186.7 and 230; 300 exceeds
            // 230, so the cap is 230 and 40 + 100 + 230 + 230 fills the 600 exactly.
            const double share = left / static_cast<double>(widths.size() - i);
            if (widths[i] > share) {
                cap = share;
                break;
            }
            left -= widths[i];
        }
        for (TColumn& column : columns)
            column.width = std::min(column.width, cap);
    }
    const double spacing = measure.lineSpacing(font);
    // Below the header and its rule, above the footer's line and its gap.
    const double body = size.height - 2 * kListMargin - (spacing + 3) - 2 * spacing;
    // The fraction of a row is dropped: a body of 504 at a spacing of 11 holds 45 rows. At least
    // one row keeps the divisor in pageCount above zero on a very low page.
    const auto perPage = static_cast<size_t>(std::max(1.0, body / spacing));
    return std::make_unique<TListLayout>(size, std::move(columns), std::move(rows), perPage,
                                         options.dateText);
}
