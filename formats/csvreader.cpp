// The bounded CSV reader.
#include "formats/csvreader.h"

#include <cstring>

// Walks one pointer, p_, over text it does not own. next() turns the row at p_ into fields and an
// error, while skip() makes the same moves and stores nothing, so offset() and line() agree after
// either. Both pass blank lines first, then alternate between a field and a separator until
// plainEnd stops at a line break or the end. The free functions at the bottom look only at the
// header row, to choose or check the separator before a reader is set up with it.
TCsvReader::TCsvReader(const char* data, size_t size) : begin_(data), p_(data), end_(data + size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        p_ += 3;
}

// offset() counts from the start of this part, not of the whole text, while line() continues from
// the number given.
TCsvReader::TCsvReader(const char* data, size_t size, long line)
    : begin_(data), p_(data), end_(data + size), line_(line) {}

bool TCsvReader::atLineEnd() const {
    return p_ < end_ && (*p_ == '\n' || *p_ == '\r');
}

// CR LF counts as one line, and so does a CR or LF alone. The count rises even if no line break is
// there, so callers check first that p_ stands at one.
void TCsvReader::skipLineEnd() {
    if (p_ < end_ && *p_ == '\r')
        ++p_;
    if (p_ < end_ && *p_ == '\n')
        ++p_;
    ++line_;
}

namespace {

// Appends a run of characters at once, up to the limit of a field.
void append(std::string& text, const char* from, const char* to, bool& tooLong) {
    // Cannot wrap below zero: text grows only through here and so never exceeds the limit. With
    // 4090 bytes held and 10 more offered, 6 are kept and tooLong is set.
    const size_t room = TCsvReader::kMaxFieldBytes - text.size();
    const size_t n = static_cast<size_t>(to - from);
    text.append(from, n < room ? n : room);
    tooLong = tooLong || n > room;
}

} // namespace

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;

// The bytes of w that are zero, each as its top bit; exact up to the first.
uint64_t zeroBytes(uint64_t w) {
    // Subtracting 1 from a zero byte borrows from the byte above it, which can mark a 0x01 there
    // by mistake. A false mark thus lies above a true one, and the lowest mark is right.
    return (w - kOnes) & ~w & (kOnes << 7);
}

} // namespace

const char* TCsvReader::plainEnd(const char* p) const {
    // Eight bytes at a time while a whole word is left.
    for (; end_ - p >= 8; p += 8) {
        uint64_t w;
        // memcpy because p need not be aligned for a 64-bit read.
        std::memcpy(&w, p, 8);
        // XOR with a byte repeated eight times turns the bytes equal to it into zero. The cast
        // keeps a separator above 0x7F from being sign-extended across the word.
        const uint64_t found = zeroBytes(w ^ (kOnes * static_cast<unsigned char>(separator_))) |
                               zeroBytes(w ^ (kOnes * '\n')) | zeroBytes(w ^ (kOnes * '\r'));
        // The lowest mark is the first match in memory on a little-endian machine: a match in byte
        // 2 sets bit 23, and 23 / 8 gives 2.
        if (found)
            return p + __builtin_ctzll(found) / 8;
    }
    while (p < end_ && *p != separator_ && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

bool TCsvReader::quoted(std::string* text, bool& tooLong) {
    ++p_; // the opening quote
    while (p_ < end_) {
        const char* quote =
            static_cast<const char*>(std::memchr(p_, '"', static_cast<size_t>(end_ - p_)));
        const char* runEnd = quote ? quote : end_;
        // Line breaks inside quotes belong to the field but still move the line count, or later
        // rows would report wrong lines. A CR followed by LF is left for the LF to count.
        for (const char* q = p_; q < runEnd; ++q) {
            if (*q == '\n' || (*q == '\r' && (q + 1 >= end_ || q[1] != '\n')))
                ++line_;
        }
        if (text)
            append(*text, p_, runEnd, tooLong);
        p_ = runEnd;
        if (!quote)
            return false;
        ++p_;
        // A quote not followed by another closes the field. For "a""b" the first run gives a, the
        // doubled quote adds one quote character, and the next run gives b.
        if (p_ >= end_ || *p_ != '"')
            return true;
        if (text)
            append(*text, p_, p_ + 1, tooLong);
        ++p_;
    }
    return false;
}

// Only a quote in first position opens a quoted field; one further in is ordinary text. The first
// error of a row is the one kept.
void TCsvReader::field(TCsvRow& row, std::string& text) {
    bool tooLong = false;
    if (p_ < end_ && *p_ == '"') {
        if (!quoted(&text, tooLong) && row.error.empty())
            row.error = "a quoted field does not end";
        // What follows the closing quote up to the next separator is kept,
        // but the row breaks the format.
        const char* stray = plainEnd(p_);
        if (stray > p_ && row.error.empty())
            row.error = "characters after the closing quote of a field";
        append(text, p_, stray, tooLong);
        p_ = stray;
    } else {
        const char* to = plainEnd(p_);
        append(text, p_, to, tooLong);
        p_ = to;
    }
    if (tooLong && row.error.empty())
        row.error = "a field is longer than " + std::to_string(kMaxFieldBytes) + " bytes";
}

bool TCsvReader::next(TCsvRow& row) {
    // Empty lines hold no row.
    while (atLineEnd())
        skipLineEnd();
    if (p_ >= end_)
        return false;
    row.fields.clear();
    row.error.clear();
    row.line = line_;
    std::string text;
    for (;;) {
        text.clear();
        field(row, text);
        // Fields past the limit are still parsed, so that p_ reaches the end of the row, but are
        // dropped.
        if (row.fields.size() < kMaxFields) {
            row.fields.push_back(text);
        } else if (row.error.empty()) {
            row.error = "a row has more than " + std::to_string(kMaxFields) + " fields";
        }
        // A separator always promises another field, so "a," gives two, the second empty.
        if (p_ < end_ && *p_ == separator_) {
            ++p_;
            continue;
        }
        break;
    }
    if (p_ < end_)
        skipLineEnd();
    return true;
}

bool TCsvReader::skip() {
    while (atLineEnd())
        skipLineEnd();
    if (p_ >= end_)
        return false;
    for (;;) {
        if (p_ < end_ && *p_ == '"') {
            bool tooLong = false;
            quoted(nullptr, tooLong);
        }
        p_ = plainEnd(p_);
        if (p_ < end_ && *p_ == separator_) {
            ++p_;
            continue;
        }
        break;
    }
    if (p_ < end_)
        skipLineEnd();
    return true;
}

namespace {

// How often each of kCsvSeparators stands in the header row outside quotes.
struct TSeparatorCounts {
    size_t count[sizeof kCsvSeparators] = {};
};

TSeparatorCounts headerSeparators(const char* data, size_t size) {
    TSeparatorCounts counts;
    const char* p = data;
    const char* end = data + size;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    // Blank lines are passed as next() passes them, so the counts come from the row it would
    // return first.
    while (p < end && (*p == '\r' || *p == '\n'))
        ++p;
    bool inQuotes = false;
    for (; p < end; ++p) {
        const char c = *p;
        // A doubled quote inside quotes closes and opens again.
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && (c == '\r' || c == '\n')) {
            break;
        } else if (!inQuotes) {
            for (size_t k = 0; k < sizeof kCsvSeparators; ++k)
                counts.count[k] += c == kCsvSeparators[k];
        }
    }
    return counts;
}

} // namespace

char detectCsvSeparator(const char* data, size_t size) {
    const TSeparatorCounts counts = headerSeparators(data, size);
    size_t best = 0;
    for (size_t k = 1; k < sizeof kCsvSeparators; ++k) {
        // Strictly greater, so a tie goes to the earlier separator: one comma and one semicolon
        // give ',', one comma and two semicolons give ';'.
        if (counts.count[k] > counts.count[best])
            best = k;
    }
    return kCsvSeparators[best];
}

bool csvSeparatorFitsHeader(const char* data, size_t size, char separator) {
    const TSeparatorCounts counts = headerSeparators(data, size);
    size_t any = 0;
    for (size_t k = 0; k < sizeof kCsvSeparators; ++k) {
        if (kCsvSeparators[k] == separator && counts.count[k] > 0)
            return true;
        any += counts.count[k];
    }
    // With ',' asked for, the header "a;b" is refused, while "name" alone fits whatever the
    // separator.
    return any == 0;
}

const char* csvSeparatorName(char separator) {
    switch (separator) {
    case ';':
        return "\";\"";
    case '\t':
        return "tab";
    default:
        return "\",\"";
    }
}
