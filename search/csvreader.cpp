// The bounded CSV reader.
#include "search/csvreader.h"

#include <cstring>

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

void TCsvReader::field(TCsvRow& row, std::string& text) {
    bool tooLong = false;
    auto put = [&](char c) {
        if (text.size() < kMaxFieldBytes)
            text += c;
        else
            tooLong = true;
    };
    if (p_ < end_ && *p_ == '"') {
        ++p_;
        bool closed = false;
        while (p_ < end_) {
            const char c = *p_++;
            if (c == '"') {
                if (p_ < end_ && *p_ == '"') {
                    put('"');
                    ++p_;
                    continue;
                }
                closed = true;
                break;
            }
            if (c == '\n' || (c == '\r' && (p_ >= end_ || *p_ != '\n')))
                ++line_;
            put(c);
        }
        if (!closed && row.error.empty())
            row.error = "a quoted field does not end";
        // What follows the closing quote up to the next separator is kept,
        // but the row breaks the format.
        bool stray = false;
        while (p_ < end_ && *p_ != ',' && !atLineEnd()) {
            put(*p_++);
            stray = true;
        }
        if (stray && row.error.empty())
            row.error = "characters after the closing quote of a field";
    } else {
        while (p_ < end_ && *p_ != ',' && !atLineEnd())
            put(*p_++);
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
        if (row.fields.size() < kMaxFields) {
            row.fields.push_back(text);
        } else if (row.error.empty()) {
            row.error = "a row has more than " + std::to_string(kMaxFields) + " fields";
        }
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
