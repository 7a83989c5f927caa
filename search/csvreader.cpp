// The bounded CSV reader.
#include "search/csvreader.h"

#include <cstring>

// Splits a block of CSV text into rows in one forward pass, without copying the block. next skips
// empty lines and calls field until no comma follows; field hands a quoted start to quoted and
// takes other text up to plainEnd. All of them advance the shared position p_, and line_ follows
// the line ends passed. Limits cut what is kept, not what is read, and a row carries the first
// error met.
TCsvReader::TCsvReader(const char* data, size_t size) : p_(data), end_(data + size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        p_ += 3;
}

bool TCsvReader::atLineEnd() const {
    return p_ < end_ && (*p_ == '\n' || *p_ == '\r');
}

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
    // Cannot wrap below zero, since text grows only here. With 4090 bytes held and 10 more to
    // come, room is 6: six are kept and tooLong is set.
    const size_t room = TCsvReader::kMaxFieldBytes - text.size();
    const size_t n = static_cast<size_t>(to - from);
    text.append(from, n < room ? n : room);
    tooLong = tooLong || n > room;
}

} // namespace

const char* TCsvReader::plainEnd(const char* p) const {
    while (p < end_ && *p != ',' && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

bool TCsvReader::quoted(std::string& text, bool& tooLong) {
    ++p_; // the opening quote
    while (p_ < end_) {
        const char* quote =
            static_cast<const char*>(std::memchr(p_, '"', static_cast<size_t>(end_ - p_)));
        const char* runEnd = quote ? quote : end_;
        for (const char* q = p_; q < runEnd; ++q) {
            // A CR LF pair counts once, at its LF; a CR alone counts by itself.
            if (*q == '\n' || (*q == '\r' && (q + 1 >= end_ || q[1] != '\n')))
                ++line_;
        }
        append(text, p_, runEnd, tooLong);
        p_ = runEnd;
        if (!quote)
            return false;
        ++p_;
        // A second quote right after the first stands for one quote character, so "a""b" gives
        // a"b; anything else means the field has closed.
        if (p_ >= end_ || *p_ != '"')
            return true;
        append(text, p_, p_ + 1, tooLong);
        ++p_;
    }
    return false;
}

void TCsvReader::field(TCsvRow& row, std::string& text) {
    bool tooLong = false;
    if (p_ < end_ && *p_ == '"') {
        // A missing closing quote leaves p_ at the end of the text, so the rest of the text goes
        // into this field and this row is the last.
        if (!quoted(text, tooLong) && row.error.empty())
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
        // Fields past the limit are dropped but still read, so that the next row starts at its
        // true place.
        if (row.fields.size() < kMaxFields) {
            row.fields.push_back(text);
        } else if (row.error.empty()) {
            row.error = "a row has more than " + std::to_string(kMaxFields) + " fields";
        }
        // After a final comma the loop runs once more, so "a," gives two fields, the second empty.
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            continue;
        }
        break;
    }
    if (p_ < end_)
        skipLineEnd();
    return true;
}
