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

const std::array<const char*, 11> kPlaceholders = {"name", "contact", "address1",     "address2",
                                                   "city", "state",   "zip",          "phone",
                                                   "fax",  "date",    "business type"};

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
    case 0:
        return record.name;
    case 1:
        return record.contact;
    case 2:
        return record.address1;
    case 3:
        return record.address2;
    case 4:
        return record.city;
    case 5:
        return record.state;
    case 6:
        return record.zip;
    case 7:
        return record.phone;
    case 8:
        return record.fax;
    case 9:
        return date;
    default:
        return record.businessType;
    }
}

// The letter of a record: its paragraphs with the placeholders filled. A
// line of the template that holds placeholders and nothing else is left
// out when they are all empty, so that a record without an address 2 or a
// contact leaves no blank line in its address.
// The paragraphs of a letter as they are filled: a line of the template
// that holds placeholders and nothing else is dropped when they are all
// empty.
class TLetterText {
  public:
    void addValue(const std::string& value) {
        placeholders_ = true;
        kept_ = kept_ || !value.empty();
        paragraphs_.back() += value;
    }

    void addText(std::string_view text) {
        for (;;) {
            const size_t end = text.find('\n');
            const std::string_view part = text.substr(0, end);
            kept_ = kept_ || part.find_first_not_of(" \t\r") != std::string_view::npos;
            paragraphs_.back() += part;
            if (end == std::string_view::npos)
                return;
            endLine();
            paragraphs_.emplace_back();
            text.remove_prefix(end + 1);
        }
    }

    std::vector<std::string> finish() {
        endLine();
        // The text's last line end ends its last paragraph; it starts none.
        if (paragraphs_.size() > 1 && paragraphs_.back().empty())
            paragraphs_.pop_back();
        for (std::string& paragraph : paragraphs_) {
            if (!paragraph.empty() && paragraph.back() == '\r')
                paragraph.pop_back();
        }
        if (paragraphs_.empty())
            paragraphs_.emplace_back();
        return std::move(paragraphs_);
    }

  private:
    void endLine() {
        if (placeholders_ && !kept_)
            paragraphs_.pop_back();
        placeholders_ = kept_ = false;
    }

    std::vector<std::string> paragraphs_ = std::vector<std::string>(1);
    bool placeholders_ = false; // the line has a placeholder
    bool kept_ = false;         // the line has text or a filled placeholder
};

// The letter of a record: its paragraphs with the placeholders filled, so
// that a record without an address 2 or a contact leaves no blank line in
// its address.
std::vector<std::string> fillTemplate(const std::vector<TPiece>& pieces, const TPrintRecord& record,
                                      const std::string& date) {
    TLetterText letter;
    for (const TPiece& piece : pieces) {
        if (piece.placeholder >= 0) {
            letter.addValue(fieldOf(record, piece.placeholder, date));
        } else {
            letter.addText(piece.text);
        }
    }
    return letter.finish();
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
                                               const TLetterOptions& options, TPagePainter& measure,
                                               TFailure* failure) {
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
    const auto perPage =
        static_cast<size_t>(std::max(1.0, (options.page.height - 2 * kLetterMargin) / spacing));
    std::vector<TLetterPage> pages;
    for (const TPrintRecord& record : records) {
        std::vector<std::string> lines;
        for (std::string& paragraph : fillTemplate(pieces, record, options.dateText)) {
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
            pages.push_back(TLetterPage{
                {lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(end)}});
            at = end;
        } while (at < lines.size());
    }
    return std::make_unique<TLetterLayout>(options.page, std::move(pages));
}
