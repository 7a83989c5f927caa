// Bounded reading: lines, numbers and words at their limits.
#include "base/textreader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scratch directory removed with the test.
class TScratch {
  public:
    TScratch() {
        // mkdtemp replaces the X's in place, so the name must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tourbook-reader-XXXXXX";
        if (mkdtemp(tmpl))
            dir_ = tmpl;
    }
    ~TScratch() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // bytes are in the file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    const std::string& path() const { return dir_; }

  private:
    std::string dir_;
};

// The same text read from memory and from a file, so that both sources
// are held to the same results.
class TBothSources {
  public:
    explicit TBothSources(const std::string& text) : text_(text) {
        const std::string path = scratch_.write("text", text);
        fd_ = ::open(path.c_str(), O_RDONLY);
    }
    // Runs before the members are destroyed, so the file is closed before scratch_ removes its
    // folder.
    ~TBothSources() { ::close(fd_); }
    // The readers work on text_ and fd_ of this object, so they are to be used only while it
    // lives. The order, memory and then file, is that of kSource.
    std::vector<std::unique_ptr<TTextReader>> readers() const {
        std::vector<std::unique_ptr<TTextReader>> v;
        v.push_back(std::make_unique<TTextReader>(text_.data(), text_.size()));
        v.push_back(std::make_unique<TTextReader>(fd_));
        return v;
    }

  private:
    TScratch scratch_;
    std::string text_;
    int fd_;
};

const char* const kSource[] = {"memory", "file"};

struct LineCase {
    const char* name;
    std::string text;
    // The most characters kept of a line, its line end not counted.
    size_t max;
    std::vector<std::string> lines; // every line read before the end
};

TEST(TextReader, LinesAreCutAndNeverSplit) {
    // With a limit of 3, "abc\r\n" gives "abc": the CR belongs to the line end and does not use up
    // the limit. In "ab\rcdef\n" the CR is the third character of a longer line and is kept. The
    // text with a zero byte is built with its length, since a plain literal would end at that
    // byte.
    const LineCase cases[] = {
        {"CR LF and LF", "one\r\ntwo\nthree", 10, {"one", "two", "three"}},
        {"final line break", "one\r\n", 10, {"one"}},
        {"empty lines", "\r\n\n\r\nx", 10, {"", "", "", "x"}},
        {"longer line cut, rest dropped", "abcdefgh\r\nnext\n", 4, {"abcd", "next"}},
        {"line of the limit and its CR", "abc\r\nd", 3, {"abc", "d"}},
        {"CR inside a cut line is a character", "ab\rcdef\nz", 3, {"ab\r", "z"}},
        {"CR not before LF is kept", "a\rb\n", 5, {"a\rb"}},
        {"CR at the very end", "ab\r", 5, {"ab"}},
        {"zero bytes kept", std::string("a\0b\n", 4), 5, {std::string("a\0b", 3)}},
        {"line across read chunks", std::string(200000, 'L') + "\r\nafter", 5, {"LLLLL", "after"}},
    };
    for (const auto& c : cases) {
        TBothSources source(c.text);
        auto readers = source.readers();
        for (size_t k = 0; k < readers.size(); ++k) {
            TTextReader& in = *readers[k];
            std::vector<std::string> got;
            std::string line;
            while (in.readLine(line, c.max))
                got.push_back(line);
            EXPECT_EQ(got, c.lines) << c.name << " from " << kSource[k];
            // The read that fails at the end must also clear the line, or the caller would find
            // the previous one still there.
            EXPECT_EQ(line, "") << c.name;
            EXPECT_TRUE(in.atEnd()) << c.name;
            EXPECT_FALSE(in.failed()) << c.name;
        }
    }
}

TEST(TextReader, EndIsMetOnlyByAReadThatGoesPastIt) {
    TTextReader in("a\n", 2);
    char buffer[8];
    // The limit of 7 leaves the eighth byte of the buffer for the terminating zero.
    EXPECT_TRUE(in.readLine(buffer, 7));
    EXPECT_STREQ(buffer, "a");
    EXPECT_FALSE(in.atEnd()) << "the line feed was the last byte, but no read has gone past it";
    // Filled with x so that the empty text below can only come from the read itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(in.readLine(buffer, 7));
    EXPECT_STREQ(buffer, "") << "a read at the end leaves the empty text";
    EXPECT_TRUE(in.atEnd());
}

struct NumberCase {
    const char* name;
    std::string text;
    long long low, high;
    bool found;
    long long value;
    // Shows how much the number read has consumed: a lost sign or an extra character taken would
    // change it.
    char after; // the next character that is not white space, 0 at the end
};

TEST(TextReader, NumbersWithinBounds) {
    // A value out of bounds is still found, but moved to the nearest bound: -5 within 0 to 10
    // gives 0. The number beyond every integer stops at -LLONG_MAX, one above the low bound given.
    // In the last case the 65534 spaces and "-1" make 65536 bytes, so a reader taking chunks of
    // that size meets the number split between its 1 and its 2.
    const NumberCase cases[] = {
        {"plain", "42 x", 0, 100, true, 42, 'x'},
        {"white space and line ends first", " \t\r\n\v\f-17", -100, 100, true, -17, 0},
        {"plus sign", "+7*", 0, 10, true, 7, '*'},
        {"saturates at the top", "999999999999999999999999999", 0, 32767, true, 32767, 0},
        {"saturates at the bottom", "-5", 0, 10, true, 0, 0},
        {"beyond every integer", "-99999999999999999999999", LLONG_MIN, LLONG_MAX, true, -LLONG_MAX,
         0},
        {"sign without digit consumes nothing", "  -x", 0, 10, false, 0, '-'},
        {"text consumes nothing", "abc", 0, 10, false, 0, 'a'},
        {"nothing left", "   ", 0, 10, false, 0, 0},
        {"digits stop at the first other character", "12ab", 0, 100, true, 12, 'a'},
        {"across read chunks", std::string(65534, ' ') + "-12345 z", -99999, 0, true, -12345, 'z'},
    };
    for (const auto& c : cases) {
        TBothSources source(c.text);
        auto readers = source.readers();
        for (size_t k = 0; k < readers.size(); ++k) {
            TTextReader& in = *readers[k];
            long long value = 0;
            EXPECT_EQ(in.readNumber(value, c.low, c.high), c.found) << c.name;
            EXPECT_EQ(value, c.value) << c.name << " from " << kSource[k];
            // Starts at 0, the value the cases expect when nothing but white space is left.
            char next = 0;
            in.readChar(next);
            EXPECT_EQ(next, c.after) << c.name << " from " << kSource[k];
        }
    }
    // The helper for text in memory agrees.
    const char text[] = "  -0042*";
    long long value = 0;
    // The 8 characters include the star, where parsing must stop. The leading zeros do not make
    // the number octal: 0042 is read as 42.
    const char* end = parseDecimal(text, text + 8, -100, 100, value);
    // Ends the test on null, since end is dereferenced below.
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(value, -42);
    EXPECT_EQ(*end, '*');
    // The first 3 characters are two spaces and the minus, so no digit follows the sign within the
    // range.
    EXPECT_EQ(parseDecimal(text, text + 3, -100, 100, value), nullptr) << "a sign alone";
}

TEST(TextReader, WordsCharactersAndTheRestOfALine) {
    const std::string text = "  TXAS  next\r\nsecond line\n\t c";
    TTextReader in(text.data(), text.size());
    // Room for two characters and the terminating zero. The dots make it visible whether a read
    // has written to it.
    char word[3] = "..";
    EXPECT_TRUE(in.readWord(word, 2));
    EXPECT_STREQ(word, "TX") << "the rest of the word is dropped";
    char c = 0;
    // The next character after white space is the n of "next", which shows that the "AS" of "TXAS"
    // was consumed and not left for the next read.
    EXPECT_TRUE(in.readChar(c));
    EXPECT_EQ(c, 'n');
    // Drops the remaining "ext" with its CR LF, so the next line read is the second one, whole.
    in.skipLine();
    std::string line;
    EXPECT_TRUE(in.readLine(line, 50));
    EXPECT_EQ(line, "second line");
    // Skips the tab and the space before the c, the last character of the text.
    EXPECT_TRUE(in.readChar(c));
    EXPECT_EQ(c, 'c');
    EXPECT_FALSE(in.readWord(word, 2));
    EXPECT_STREQ(word, "TX") << "no word leaves the buffer as it was";
    EXPECT_TRUE(in.atEnd());
}

TEST(TextReader, EndByteEndsTheText) {
    // The literal is in two parts because a hex escape takes every hex digit that follows: in one
    // piece, the e and f would become part of it.
    const std::string text = "ab\r\ncd\x1a"
                             "ef\r\n";
    TBothSources source(text);
    for (auto& reader : source.readers()) {
        reader->setEndByte('\x1a');
        std::string line;
        EXPECT_TRUE(reader->readLine(line, 10));
        EXPECT_EQ(line, "ab");
        EXPECT_TRUE(reader->readLine(line, 10));
        EXPECT_EQ(line, "cd");
        // Here the end is already met, unlike after a line feed: the search for the end of "cd"
        // ran into the end byte. What follows that byte is not read as a line.
        EXPECT_TRUE(reader->atEnd());
        EXPECT_FALSE(reader->readLine(line, 10));
    }
}

TEST(TextReader, ReadErrorEndsTheTextAndIsKept) {
    TScratch scratch;
    // A directory can be opened for reading, but read() on it fails with EISDIR, which gives a
    // read error without a faulty disk.
    int fd = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    TTextReader in(fd);
    char buffer[10];
    EXPECT_FALSE(in.readLine(buffer, 9));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(in.atEnd()) << "a loop that tests only for the end stops too";
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.error(), EISDIR);
    long long v = 0;
    // The failure lasts: a later read of another kind finds nothing either.
    EXPECT_FALSE(in.readNumber(v, 0, 10));
    ::close(fd);
}

TEST(ReadWholeFile, ReadsWithinTheLimitAndReportsWhy) {
    TScratch scratch;
    std::string data = "old";
    const std::string small = scratch.write("small", "0123456789");
    // The file is exactly as long as the limit, which is still accepted; the cases below read it
    // with a limit of 9, one byte too few.
    ASSERT_EQ(readWholeFile(small.c_str(), 10, data), 1);
    EXPECT_EQ(data, "0123456789");

    struct Refused {
        const char* name;
        std::string path;
        const char* step;
        int error;
    };
    const std::string big = scratch.write("big", "");
    // Gives the file a size of 1 GiB that takes almost no space on disk.
    ASSERT_EQ(::truncate(big.c_str(), 1 << 30), 0) << "a sparse file, never written";
    const Refused cases[] = {
        {"one byte over the limit", small, "read", EFBIG},
        {"a large file refused by its size", big, "read", EFBIG},
        {"a directory", scratch.path(), "read", EISDIR},
        {"no file", scratch.path() + "/none", "open", ENOENT},
    };
    for (const auto& c : cases) {
        TFailure failure;
        // Set again for each case, so that the check for empty data shows that a refusal clears
        // what the caller had.
        data = "old";
        EXPECT_EQ(readWholeFile(c.path.c_str(), 9, data, &failure), 0) << c.name;
        EXPECT_EQ(failure.step, c.step) << c.name;
        EXPECT_EQ(failure.path, c.path) << c.name;
        EXPECT_EQ(failure.error, c.error) << c.name;
        EXPECT_TRUE(data.empty()) << c.name;
    }
}

// A pipe does not tell its length beforehand, so the limit has to be kept while reading and not by
// a check of the size.
TEST(ReadWholeFile, PipeIsReadNoFurtherThanTheLimit) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Fits the pipe's buffer, so that no writer has to wait.
    const std::string bytes(10000, 'p');
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    // Opens the read end of this same pipe by a path, as readWholeFile takes a path and not a
    // descriptor.
    const std::string path = "/dev/fd/" + std::to_string(fds[0]);
    std::string data;
    TFailure failure;
    EXPECT_EQ(readWholeFile(path.c_str(), 1000, data, &failure), 0);
    EXPECT_EQ(failure.error, EFBIG);
    // The rest is still in the pipe: no more than the limit and one byte
    // was taken.
    std::vector<char> rest(bytes.size());
    ssize_t left = ::read(fds[0], rest.data(), rest.size());
    // The one byte beyond the limit is what tells a longer input from one that just fits. 10000 -
    // 1001 leaves 8999 bytes in the pipe.
    EXPECT_EQ(left, static_cast<ssize_t>(bytes.size() - 1001));
    ::close(fds[0]);
}

} // namespace
