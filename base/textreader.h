// Bounded reading of text files: a line up to a limit, a decimal number
// within bounds, a word, a character, over bytes in memory or over a file
// read in chunks. Whatever a file holds, nothing is written beyond the room
// the caller gives, and a read error stops the reading and is kept for the
// caller to report.
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <memory>
#include <string>

// The characters that formatted input skips before a number or a word:
// blanks, tabs, line ends, vertical tabs and form feeds.
inline bool isTextSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads a decimal number at the start of [p, end): white space skipped, an
// optional sign, one or more digits. The value saturates to [low, high].
// Returns the position after the last digit, or nullptr when no digit
// follows (value is then untouched).
const char* parseDecimal(const char* p, const char* end, long long low, long long high,
                         long long& value);

// How many characters of a line are kept: the line (its characters before
// the line feed) without a carriage return at its end, cut to max.
inline size_t keptLineLength(const char* line, size_t length, size_t max) {
    if (length > 0 && line[length - 1] == '\r')
        --length;
    return length > max ? max : length;
}

class TTextReader {
  public:
    // Over length bytes at data, which must outlive the reader.
    TTextReader(const char* data, size_t length);
    // Over an open file descriptor, read in chunks from where it stands; the
    // reader neither owns nor closes it.
    explicit TTextReader(int fd);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // A byte that ends the text as the end of the file does, such as the
    // end-of-file byte 1Ah of old text files. None by default.
    void setEndByte(char byte);

    // Whether a read has met the end of the text. As with the C library, a
    // file that ends with a line break is at its end only once a read has
    // tried to go past it. A read error also ends the text.
    bool atEnd() const { return ended_; }
    // The system's error number of a failed read, 0 when none.
    int error() const { return error_; }
    bool failed() const { return error_ != 0; }

    // Reads one line: the characters up to the next line feed, which is
    // consumed, or up to the end. A carriage return before the line feed is
    // removed. At most max characters are kept in buffer (room for max + 1,
    // always NUL-terminated); the rest of a longer line is dropped, never
    // read as the next line. Returns false when nothing was left to read
    // (buffer then holds the empty text). length, when given, receives the
    // number of characters kept, for lines that may hold zero bytes.
    bool readLine(char* buffer, size_t max, size_t* length = nullptr);
    bool readLine(std::string& line, size_t max);

    // Reads a decimal number: white space skipped, an optional sign, digits;
    // the value saturates to [low, high]. When no digit follows, only the
    // white space is consumed and false is returned, so that the value it
    // was meant for keeps what it held.
    bool readNumber(long long& value, long long low, long long high);

    // The next character that is not white space.
    bool readChar(char& c);

    // The next word (characters up to white space), at most max of them
    // kept in buffer (room for max + 1); the rest of the word is dropped.
    // False when only white space is left.
    bool readWord(char* buffer, size_t max);

    // Drops the rest of the current line and its line feed.
    void skipLine();

    // Skips white space.
    void skipSpace();

  private:
    // At least n bytes ahead unless the text ends sooner; returns how many
    // are there (at most n).
    size_t ensure(size_t n);
    // The next byte, or -1 at the end (which it then marks as met).
    int next();
    int peek(size_t ahead = 0);

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    int fd_ = -1;
    std::unique_ptr<char[]> chunk_;
    bool ended_ = false;
    bool endByteSet_ = false;
    char endByte_ = 0;
    bool endByteMet_ = false;
    int error_ = 0;
};

// Reads the whole file at path into data, at most limit bytes of it.
// Returns 1; 0 with the failure (step "open" or "read", the path and the
// system's error) when it cannot be read, and 0 with the error EFBIG when
// the file holds more than limit bytes. A regular file that large is
// refused by its size without being read; from a pipe or a device at most
// limit + 1 bytes are read.
int readWholeFile(const char* path, size_t limit, std::string& data, TFailure* failure = nullptr);
