// A bounded reader of CSV text as RFC 4180 gives it: fields separated by
// commas (or a semicolon or a tab, as spreadsheets in many languages save
// them), rows by CR LF (or LF alone), fields in double quotes may hold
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
    // Over a part of a text that begins where a row of it would be read
    // (after the line break of the row before), on the given line; no byte
    // order mark is looked for. It reads the rows the whole text's reader
    // reads there.
    TCsvReader(const char* data, size_t size, long line);

    // The character between two fields: ',' unless set.
    void setSeparator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }

    // Reads the next row; false at the end of the text. Lines that hold
    // nothing at all are skipped.
    bool next(TCsvRow& row);
    // Passes over the next row as next does, keeping nothing; false at the
    // end of the text.
    bool skip();

    // Where the next row would be read from: bytes from the start of the
    // data, and its line.
    size_t offset() const { return static_cast<size_t>(p_ - begin_); }
    long line() const { return line_; }

  private:
    void field(TCsvRow& row, std::string& text);
    // Reads a field in quotes into text (none: passes over it); false when
    // its closing quote is missing.
    bool quoted(std::string* text, bool& tooLong);
    const char* plainEnd(const char* p) const;
    bool atLineEnd() const;
    void skipLineEnd();

    const char* begin_;
    const char* p_;
    const char* end_;
    long line_ = 1;
    char separator_ = ',';
};

// The separators a file may use, in the order they are preferred.
inline constexpr char kCsvSeparators[] = {',', ';', '\t'};

// The separator of a text's header row (its first row that holds
// anything): the one of kCsvSeparators that stands most often in it outside
// quotes; ',' when none does.
char detectCsvSeparator(const char* data, size_t size);

// Whether the header row can be separated by separator: it holds it, or it
// holds none of the separators (a file of one column).
bool csvSeparatorFitsHeader(const char* data, size_t size, char separator);

// The separator as people write it: "\",\"", "\";\"" or "tab".
const char* csvSeparatorName(char separator);
