// Letters: the template with each record's fields in its placeholders,
// one letter from a new page per record, wrapped between margins of one
// inch and continued on further pages when it is long.
#include "formats/printlayout.h"
#include "formats/printtext.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr double kLetterSize = 11.0;
constexpr double kLetterMargin = 72.0;

const std::array<const char*, 11> kPlaceholders = {
    "name", "contact", "address1", "address2", "city",         "state",
    "zip",  "phone",   "fax",      "date",     "business type"};

// One part of the template: a text kept as it is, or a placeholder.
struct TPiece {
    std::string text;
    int placeholder = -1; // index into kPlaceholders
};

// The template cut into pieces; the first unknown placeholder's name when
// there is one. A brace that no closing brace follows on its line is text.
std::vector<TPiece> parseTemplate(std::string_view text, std::optional<std::string>& unknown) {
    std::vector<TPiece> pieces(1);
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            pieces.back().text.append(text.substr(at));
            break;
        }
        pieces.back().text.append(text.substr(at, open - at));
        const size_t close = text.find_first_of("{}\n", open + 1);
        if (close == std::string_view::npos || text[close] != '}') {
            pieces.back().text += '{';
            at = open + 1;
            continue;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        int index = -1;
        for (size_t i = 0; i < kPlaceholders.size(); ++i) {
            if (name == kPlaceholders[i])
                index = static_cast<int>(i);
        }
        if (index < 0 && !unknown)
            unknown = std::string(name);
        pieces.push_back(TPiece{{}, index});
        pieces.emplace_back();
        at = close + 1;
    }
    return pieces;
}

const std::string& fieldOf(const TPrintRecord& record, int placeholder, const std::string& date) {
    switch (placeholder) {
    case 0: return record.name;
    case 1: return record.contact;
    case 2: return record.address1;
    case 3: return record.address2;
    case 4: return record.city;
    case 5: return record.state;
    case 6: return record.zip;
    case 7: return record.phone;
    case 8: return record.fax;
    case 9: return date;
    default: return record.businessType;
    }
}

// One page: lines of one letter.
struct TLetterPage {
    std::vector<std::string> lines;
};

class TLetterLayout : public TPrintLayout {
  public:
    TLetterLayout(TPageSize size, std::vector<TLetterPage> pages)
        : size_(size), pages_(std::move(pages)) {}

    TPageSize pageSize() const override { return size_; }
    bool landscape() const override { return size_.width > size_.height; }
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    void drawPage(int index, TPagePainter& painter) const override {
        drawLines(painter, kLetterMargin, kLetterMargin, pages_[static_cast<size_t>(index)].lines,
                  TPrintFont{kLetterSize});
    }

  private:
    TPageSize size_;
    std::vector<TLetterPage> pages_;
};

} // namespace

std::string unknownLetterPlaceholder(std::string_view templateText) {
    std::optional<std::string> unknown;
    parseTemplate(templateText, unknown);
    return unknown ? "{" + *unknown + "}" : std::string();
}

std::unique_ptr<TPrintLayout> makeLetterLayout(const std::vector<TPrintRecord>& records,
                                               const TLetterOptions& options,
                                               TPagePainter& measure, TFailure* failure) {
    std::optional<std::string> unknown;
    const std::vector<TPiece> pieces = parseTemplate(options.templateText, unknown);
    if (unknown) {
        fail(failure,
             layoutFailure("The letter template has an unknown placeholder {" + *unknown + "}."));
        return nullptr;
    }
    if (records.empty()) {
        fail(failure, noRecordsFailure());
        return nullptr;
    }
    const TPrintFont font{kLetterSize};
    const double width = options.page.width - 2 * kLetterMargin;
    const double spacing = measure.lineSpacing(font);
    const auto perPage = static_cast<size_t>(
        std::max(1.0, (options.page.height - 2 * kLetterMargin) / spacing));
    std::vector<TLetterPage> pages;
    for (const TPrintRecord& record : records) {
        std::string letter;
        for (const TPiece& piece : pieces) {
            letter += piece.placeholder < 0
                          ? piece.text
                          : fieldOf(record, piece.placeholder, options.dateText);
        }
        std::vector<std::string> lines;
        for (std::string& paragraph : splitLines(letter)) {
            for (char& c : paragraph) {
                if (c == '\t')
                    c = ' ';
            }
            for (std::string& line : wrapParagraph(paragraph, width, font, measure))
                lines.push_back(std::move(line));
        }
        // Every letter starts a page, even an empty one.
        size_t at = 0;
        do {
            const size_t end = std::min(lines.size(), at + perPage);
            pages.push_back(TLetterPage{{lines.begin() + static_cast<long>(at),
                                         lines.begin() + static_cast<long>(end)}});
            at = end;
        } while (at < lines.size());
    }
    return std::make_unique<TLetterLayout>(options.page, std::move(pages));
}
