// Envelopes: one a page, the recipient's block right of the centre and
// below the middle, where the postal services read it, and the sender's
// address in the top left corner.
#include "formats/printlayout.h"
#include "formats/printtext.h"

#include <algorithm>

namespace {

// Both sizes are where fitPointSize starts, not what is necessarily printed: the factory stores
// the size it returns in each block.
constexpr double kRecipientSize = 12.0;
constexpr double kReturnSize = 10.0;
// The edge kept free all round, as printers cannot print to the edge.
constexpr double kEdge = 0.4 * 72;

// pointSize stays 0 until the block has been fitted; the factory takes a fitted size of 0 or less
// to mean that the lines cannot fit.
struct TBlock {
    std::vector<std::string> lines;
    double pointSize = 0;
};

// Holds blocks that are already fitted, so drawing only places them. recipientLeft and
// recipientTop are static because the factory needs the same position, before a layout exists, to
// work out the room for the text; changing them moves the drawing and the fitting together.
class TEnvelopeLayout : public TPrintLayout {
  public:
    TEnvelopeLayout(TPageSize size, TBlock sender, std::vector<TBlock> recipients)
        : size_(size), sender_(std::move(sender)), recipients_(std::move(recipients)) {}

    TPageSize pageSize() const override { return size_; }
    // Holds for every entry of envelopeSizes(), each wider than high; a tall envelope added there
    // would make this wrong.
    bool landscape() const override { return true; }
    int pageCount() const override { return static_cast<int>(recipients_.size()); }

    // index is not checked and must lie from 0 to pageCount() - 1. The sender's block is repeated
    // on each page.
    void drawPage(int index, TPagePainter& painter) const override {
        if (!sender_.lines.empty())
            drawLines(painter, kEdge, kEdge, sender_.lines, TPrintFont{sender_.pointSize});
        const TBlock& block = recipients_[static_cast<size_t>(index)];
        drawLines(painter, recipientLeft(size_), recipientTop(size_), block.lines,
                  TPrintFont{block.pointSize});
    }

    // On a #10 envelope, 684 by 297 points, the recipient's block starts at 307.8 across and 157.5
    // down, 9 points below the middle.
    static double recipientLeft(TPageSize size) { return size.width * 0.45; }
    static double recipientTop(TPageSize size) { return size.height * 0.5 + 0.125 * 72; }

  private:
    TPageSize size_;
    TBlock sender_;
    std::vector<TBlock> recipients_;
};

} // namespace

std::unique_ptr<TPrintLayout> makeEnvelopeLayout(const std::vector<TPrintRecord>& records,
                                                 const TEnvelopeOptions& options,
                                                 TPagePainter& measure, TFailure* failure) {
    const auto& sizes = envelopeSizes();
    // The name must match exactly, case included: "dl" is refused.
    const auto found = std::find_if(sizes.begin(), sizes.end(), [&](const TEnvelopeSize& s) {
        return options.envelope == s.name;
    });
    if (found == sizes.end()) {
        fail(failure, layoutFailure("There is no envelope \"" + options.envelope +
                                    "\": choose #10, DL or C5."));
        return nullptr;
    }
    if (records.empty()) {
        fail(failure, noRecordsFailure());
        return nullptr;
    }
    const TPageSize size = found->size;
    TBlock sender;
    // Blank lines are dropped, so a return address made only of them counts as none: it is neither
    // fitted nor drawn.
    for (std::string& line : splitLines(options.returnAddress)) {
        if (!line.empty())
            sender.lines.push_back(std::move(line));
    }
    if (!sender.lines.empty()) {
        // The sender's block keeps to the top left quarter, clear of the
        // recipient's.
        sender.pointSize =
            fitPointSize(sender.lines, TEnvelopeLayout::recipientLeft(size) - kEdge - 18,
                         size.height * 0.5 - kEdge, kReturnSize, false, measure);
        if (sender.pointSize <= 0) {
            fail(failure, layoutFailure("The return address does not fit on a " + options.envelope +
                                        " envelope, even at 6 pt."));
            return nullptr;
        }
    }
    // The room runs from the block's corner to the kept-free edge at the right and bottom: 347.4
    // by 110.7 points on a #10.
    const double width = size.width - kEdge - TEnvelopeLayout::recipientLeft(size);
    const double height = size.height - kEdge - TEnvelopeLayout::recipientTop(size);
    std::vector<TBlock> recipients;
    recipients.reserve(records.size());
    for (const TPrintRecord& record : records) {
        TBlock block{addressLines(record, options.includeContact), 0};
        block.pointSize = fitPointSize(block.lines, width, height, kRecipientSize, false, measure);
        // The first record that cannot fit ends the whole job, so no envelope is printed for the
        // others either. Each record is fitted by itself, so a long address does not shrink its
        // neighbours.
        if (block.pointSize <= 0) {
            fail(failure, layoutFailure("The record \"" + record.name + "\" does not fit on a " +
                                        options.envelope + " envelope, even at 6 pt."));
            return nullptr;
        }
        recipients.push_back(std::move(block));
    }
    return std::make_unique<TEnvelopeLayout>(size, std::move(sender), std::move(recipients));
}
