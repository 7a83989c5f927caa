// A bounded reader of CSV text as RFC 4180 gives it: fields separated by
// commas, rows by CR LF (or LF alone), fields in double quotes may hold
// commas, quotes (doubled) and line breaks. Whatever the text holds, a
// field keeps at most kMaxFieldBytes and a row at most kMaxFields; a row
// that breaks a rule or a limit is still read to its end and carries the
// reason, so that the rows after it are read as they should be.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TCsvRow {
    std::vector<std::string> fields;
    // The line of the text on which the row starts, from 1.
    long line = 0;
    // Why the row cannot be taken as it stands; empty when it can.
    std::string error;
};

class TCsvReader {
  public:
    static constexpr size_t kMaxFieldBytes = 4096;
    static constexpr size_t kMaxFields = 256;

    // Over size bytes at data, which must outlive the reader. A UTF-8 byte
    // order mark at the start is skipped.
    TCsvReader(const char* data, size_t size);

    // Reads the next row; false at the end of the text. Lines that hold
    // nothing at all are skipped.
    bool next(TCsvRow& row);

  private:
    void field(TCsvRow& row, std::string& text);
    // Reads a field in quotes into text; false when its closing quote is
    // missing.
    bool quoted(std::string& text, bool& tooLong);
    const char* plainEnd(const char* p) const;
    bool atLineEnd() const;
    void skipLineEnd();

    const char* p_;
    const char* end_;
    long line_ = 1;
};
