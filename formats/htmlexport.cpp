// The HTML table of the export, written in one pass into a buffer sized
// once from the export text: no field's cell text is longer than six times
// the field, since a character of the Windows character set takes at most
// three bytes of UTF-8 and an escape at most six.
#include "formats/htmlexport.h"

#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr char kHead[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>"
                         "<table>\n";
constexpr char kTail[] = "</table></body></html>\n";
constexpr char kRowOpen[] = "<tr>";
constexpr char kRowClose[] = "</tr>\n";
// The number format "@" (text) in the forms spreadsheets read: sdnum for
// one family, mso-number-format for the other.
constexpr char kCellOpen[] = "<td sdnum=\"1033;0;@\" style=\"mso-number-format:'\\@'\">";
constexpr char kCellClose[] = "</td>";
constexpr char kSpace[] = "&nbsp;";
constexpr int64_t kMostPerCharacter = 6;
constexpr int kMostCellsPerRow = 9;
// Every character is copied as eight bytes, of which its own are kept.
constexpr int64_t kCopySlack = 8;

template <size_t N> constexpr int64_t lengthOf(const char (&)[N]) {
    return static_cast<int64_t>(N - 1);
}

// Each character's text in a cell: itself, its escape, or its UTF-8 form.
struct TCellCharacter {
    char bytes[8];
    unsigned char length;
};

std::array<TCellCharacter, 256> makeCellCharacters() {
    std::array<TCellCharacter, 256> table{};
    for (int c = 0; c < 256; ++c) {
        TCellCharacter& e = table[static_cast<size_t>(c)];
        const char* escape = nullptr;
        switch (c) {
        case '&':
            escape = "&amp;";
            break;
        case '<':
            escape = "&lt;";
            break;
        case '>':
            escape = "&gt;";
            break;
        case '"':
            escape = "&quot;";
            break;
        case '\'':
            escape = "&#39;";
            break;
        default:
            break;
        }
        if (escape) {
            e.length = static_cast<unsigned char>(std::strlen(escape));
            std::memcpy(e.bytes, escape, e.length);
        } else {
            const char in = static_cast<char>(c);
            e.length = static_cast<unsigned char>(encodeUtf8(&in, 1, e.bytes) - e.bytes);
        }
    }
    return table;
}

// The characters copied as they stand: ASCII but for the escaped ones, and
// the blank, which depends on its neighbours.
const std::array<bool, 256>& plain() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int c = 0x21; c < 0x7F; ++c)
            t[static_cast<size_t>(c)] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
        return t;
    }();
    return table;
}

const std::array<TCellCharacter, 256>& cellCharacters() {
    static const std::array<TCellCharacter, 256> table = makeCellCharacters();
    return table;
}

class TTableWriter {
  public:
    explicit TTableWriter(char* buffer) : out_(buffer), table_(cellCharacters()) {}

    template <size_t N> void put(const char (&text)[N]) {
        std::memcpy(out_, text, N - 1);
        out_ += N - 1;
    }

    // One cell. Blanks that HTML would drop or fold (leading, trailing, and
    // each after another) are written as non-breaking spaces; runs of
    // characters that stand for themselves are copied whole.
    void cell(const char* field, size_t length) {
        put(kCellOpen);
        size_t i = 0;
        while (i < length) {
            size_t run = i;
            while (run < length && plain()[static_cast<unsigned char>(field[run])])
                ++run;
            std::memcpy(out_, field + i, run - i);
            out_ += run - i;
            if (run == length)
                break;
            i = run;
            const unsigned char c = static_cast<unsigned char>(field[i]);
            if (c == ' ' && (i == 0 || field[i - 1] == ' ' || i + 1 == length)) {
                put(kSpace);
            } else {
                const TCellCharacter& e = table_[c];
                std::memcpy(out_, e.bytes, sizeof e.bytes);
                out_ += e.length;
            }
            ++i;
        }
        put(kCellClose);
    }

    void cell(const char* field) { cell(field, std::strlen(field)); }

    char* end() const { return out_; }

  private:
    char* out_;
    const std::array<TCellCharacter, 256>& table_;
};

} // namespace

int64_t exportHtmlBound(int64_t textLength, int32_t records) {
    const int64_t row = lengthOf(kRowOpen) + lengthOf(kRowClose) +
                        kMostCellsPerRow * (lengthOf(kCellOpen) + lengthOf(kCellClose));
    return lengthOf(kHead) + lengthOf(kTail) + int64_t{records} * row +
           kMostPerCharacter * textLength + kCopySlack;
}

int64_t buildExportHtml(char* buffer) {
    const int16_t flags = searchParameters.includeFlags;
    TTableWriter w(buffer);
    w.put(kHead);
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        w.put(kRowOpen);
        if (flags & kIncludeName)
            w.cell(r->name);
        if (flags & kIncludeAddress) {
            w.cell(r->address1);
            w.cell(r->address2);
            w.cell(r->city);
            w.cell((r->state >= 0 && r->state < kNumStates) ? abbr[r->state] : "");
            w.cell(r->zip);
        }
        if (flags & kIncludePhone) {
            const std::string phone = phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber);
            w.cell(phone.data(), phone.size());
        }
        if (flags & kIncludeFax) {
            const std::string fax = phoneText(r->faxArea, r->faxPrefix, r->faxNumber);
            w.cell(fax.data(), fax.size());
        }
        if (flags & kIncludeContact)
            w.cell(r->contact);
        w.put(kRowClose);
    }
    w.put(kTail);
    return w.end() - buffer;
}

std::string exportHtml() {
    int32_t records = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        ++records;
    std::unique_ptr<char[]> buffer(
        new char[static_cast<size_t>(exportHtmlBound(getSizeOfClipboardData(), records))]);
    const int64_t length = buildExportHtml(buffer.get());
    return std::string(buffer.get(), static_cast<size_t>(length));
}

void installClipboardTable() {
    static const TClipboardTable table = {exportHtmlBound, buildExportHtml};
    setClipboardTable(&table);
}
