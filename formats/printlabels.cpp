// Mailing labels: one record a label, in the sheet's order, from a given
// label of the first sheet on.
#include "base/numbertext.h"
#include "formats/printlayout.h"
#include "formats/printtext.h"

namespace {

// The size a label's text starts from before it shrinks to fit.
constexpr double kLabelStartSize = 12.0;

// One record's lines with the size fitted to them alone; labels on the same sheet can differ in
// size.
struct TLabelText {
    std::vector<std::string> lines;
    double pointSize;
};

// Labels are numbered in one run across all the sheets, and skipped_ shifts that run past the
// labels already used on the first sheet. No slot is stored: pageCount and drawPage both derive
// theirs from skipped_ and perSheet_, so the two must change together.
class TLabelLayout : public TPrintLayout {
  public:
    TLabelLayout(TLabelSheet sheet, int skipped, std::vector<TLabelText> labels)
        : sheet_(std::move(sheet)), skipped_(skipped), labels_(std::move(labels)),
          perSheet_(sheet_.labelsPerSheet()) {}

    TPageSize pageSize() const override { return {sheet_.pageWidth, sheet_.pageHeight}; }
    bool landscape() const override { return sheet_.pageWidth > sheet_.pageHeight; }
    // Rounds up to whole sheets: 30 records after 4 skipped labels on sheets of 30 use 34 slots,
    // and (34 + 29) / 30 gives 2 pages.
    int pageCount() const override {
        const int used = skipped_ + static_cast<int>(labels_.size());
        return (used + perSheet_ - 1) / perSheet_;
    }

    void drawPage(int index, TPagePainter& painter) const override {
        const int firstSlot = index * perSheet_;
        for (int slot = 0; slot < perSheet_; ++slot) {
            // With 4 labels skipped on sheets of 30, slot 0 of the second page gets label 30 + 0 -
            // 4 = 26. Negative results are the used labels of the first sheet.
            const int label = firstSlot + slot - skipped_;
            if (label < 0)
                continue;
            // Later slots only have higher label numbers, so the rest of the sheet stays blank.
            if (label >= static_cast<int>(labels_.size()))
                break;
            drawLabel(slot, labels_[static_cast<size_t>(label)], painter);
        }
    }

  private:
    // The label's text at the margin's left edge, its block centred down
    // the label.
    void drawLabel(int slot, const TLabelText& text, TPagePainter& painter) const {
        double x = 0;
        double y = 0;
        // Finds the grid that holds the slot by taking off the count of each grid before it. With
        // two grids of 2 across and 5 down, slot 13 becomes 3 in the second grid: column 1, row 1.
        for (const TLabelGrid& grid : sheet_.grids) {
            const int count = grid.nx * grid.ny;
            if (slot < count) {
                const int column = slot % grid.nx;
                const int row = slot / grid.nx;
                x = grid.x0 + column * grid.dx;
                y = grid.y0 + row * grid.dy;
                break;
            }
            slot -= count;
        }
        const TPrintFont font{text.pointSize};
        // Three lines spaced 14 points apart make a block of 42, which starts 15 points below the
        // top of a label 72 high.
        const double block = painter.lineSpacing(font) * static_cast<double>(text.lines.size());
        drawLines(painter, x + sheet_.margin, y + (sheet_.labelHeight - block) / 2, text.lines,
                  font);
    }

    TLabelSheet sheet_;
    int skipped_;
    std::vector<TLabelText> labels_;
    // Must stay declared after sheet_: members are initialised in declaration order, and this one
    // is computed from the sheet once it has been moved in.
    int perSheet_;
};

} // namespace

std::unique_ptr<TPrintLayout> makeLabelLayout(const std::vector<TPrintRecord>& records,
                                              const TLabelOptions& options, TPagePainter& measure,
                                              TFailure* failure) {
    const TLabelSheet& sheet = options.sheet;
    const int perSheet = sheet.labelsPerSheet();
    // Also protects pageCount, which divides by this number.
    if (perSheet <= 0) {
        fail(failure, layoutFailure("The sheet " + sheet.name() + " has no labels."));
        return nullptr;
    }
    // firstLabel counts from 1 while the layout takes the number of labels to skip, hence the - 1
    // at the end. The upper limit ensures that the first sheet gets at least one label.
    if (options.firstLabel < 1 || options.firstLabel > perSheet) {
        fail(failure,
             layoutFailure("The first label must be from 1 to " + std::to_string(perSheet) +
                           " on a sheet of " + sheet.name() + "."));
        return nullptr;
    }
    if (records.empty()) {
        fail(failure, noRecordsFailure());
        return nullptr;
    }
    const double width = sheet.labelWidth - 2 * sheet.margin;
    const double height = sheet.labelHeight - 2 * sheet.margin;
    std::vector<TLabelText> labels;
    labels.reserve(records.size());
    const TPrintRecord* first = nullptr;
    int32_t misfits = 0;
    // Goes on after a misfit so that the message can give the number of them. Misfits are added to
    // labels too, but their unusable size is never drawn, because first is then set and no layout
    // is made.
    for (const TPrintRecord& record : records) {
        TLabelText text{addressLines(record, options.includeContact), 0};
        text.pointSize = fitPointSize(text.lines, width, height, kLabelStartSize, false, measure);
        if (text.pointSize <= 0) {
            if (!first)
                first = &record;
            ++misfits;
        }
        labels.push_back(std::move(text));
    }
    if (first) {
        std::string message = "The record \"" + first->name + "\" does not fit on a label of " +
                              sheet.name() + ", even at 6 pt.";
        // misfits includes the record already named: 3 misfits give "2 other records", and exactly
        // 2 give the singular wording.
        if (misfits > 1) {
            message += ' ';
            message += formatCount(misfits - 1);
            message += misfits == 2 ? " other record does not fit either."
                                    : " other records do not fit either.";
        }
        fail(failure, layoutFailure(message));
        return nullptr;
    }
    // The sheet is copied into the layout, which therefore does not depend on options after this
    // call.
    return std::make_unique<TLabelLayout>(sheet, options.firstLabel - 1, std::move(labels));
}
