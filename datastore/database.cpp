#include "datastore/database.h"

#include "datastore/datafiles.h"
#include "datastore/referencetables.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The end-of-file byte of text files written by old DOS and Windows tools.
constexpr char kEndOfFileByte = 0x1A;

// Unscrambles length characters into buffer; a character that unscrambles
// to a zero byte ends the text there.
void unscrambleInto(const char* line, size_t length, char* buffer) {
    size_t i = 0;
    for (; i < length; ++i) {
        char c = static_cast<char>(static_cast<unsigned char>(line[i]) - scrambleOffset);
        if (c == '\0')
            break;
        buffer[i] = c;
    }
    buffer[i] = '\0';
}

// One raw line of the file (without its line feed) into an unscrambled
// buffer of kMaxLineLength + 1 characters.
void decodeLine(const char* line, size_t length, char* buffer) {
    if (length > 0 && line[length - 1] == '\r')
        --length;
    if (length > static_cast<size_t>(kMaxLineLength))
        length = kMaxLineLength;
    unscrambleInto(line, length, buffer);
}

// A decimal number: leading blanks skipped, stops at the first character
// that is not part of it. Empty or non-numeric text gives fallback; values
// outside [low, high] give fallback too.
long parseNumber(const char* p, const char* end, long low, long high, long fallback) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return fallback;
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (v < 100000000000LL)
            v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        v = -v;
    if (v < low || v > high)
        return fallback;
    return static_cast<long>(v);
}

void copyText(char* field, int width, const char* p, const char* end) {
    size_t n = static_cast<size_t>(end - p);
    if (n > static_cast<size_t>(width - 1))
        n = static_cast<size_t>(width - 1);
    std::memcpy(field, p, n);
    field[n] = '\0';
}

// Appends a field's text to a line, with characters that would break the
// line's structure (control characters and the separator) as blanks.
char* appendText(char* out, const char* text) {
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        *out++ = (c < 0x20 || c == '*') ? ' ' : static_cast<char>(c);
    }
    *out++ = '*';
    return out;
}

char* appendNumber(char* out, long value) {
    char digits[24];
    int n = 0;
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out++ = '*';
    return out;
}

// Builds the unscrambled line of a record; returns its length. The buffer
// holds at least 300 characters.
size_t buildLine(const rec* r, char* line) {
    char* p = line;
    p = appendNumber(p, r->businessType);
    p = appendText(p, r->name);
    p = appendText(p, r->address1);
    p = appendText(p, r->address2);
    p = appendText(p, r->city);
    p = appendNumber(p, r->state);
    p = appendText(p, r->zip);
    p = appendText(p, r->phoneArea);
    p = appendText(p, r->phonePrefix);
    p = appendText(p, r->phoneNumber);
    p = appendText(p, r->faxArea);
    p = appendText(p, r->faxPrefix);
    p = appendText(p, r->faxNumber);
    p = appendText(p, r->contact);
    p = appendNumber(p, r->musicTypes);
    *p = '\0';
    return static_cast<size_t>(p - line);
}

void scrambleInPlace(char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + scrambleOffset);
}

} // namespace

int16_t regionOfState(int16_t state) {
    if (state < 0 || state >= kNumStates)
        return -1;
    return statesToRegions[state];
}

rec* readRecord(const char* line) {
    rec* r = new rec{};
    r->next = nullptr;
    r->nextSelected = nullptr;
    const char* p = line;
    const char* lineEnd = line + std::strlen(line);
    // The end of the current field: its separator or the end of the line,
    // so a line with too few separators gives empty trailing fields.
    auto field = [&](const char*& start) {
        start = p;
        const char* q = static_cast<const char*>(std::memchr(p, '*', static_cast<size_t>(lineEnd - p)));
        const char* end = q ? q : lineEnd;
        p = q ? q + 1 : lineEnd;
        return end;
    };
    const char* s;
    const char* e;
    e = field(s);
    r->businessType = static_cast<int16_t>(parseNumber(s, e, -1, kMaxBusinessTypes - 1, -1));
    e = field(s);
    copyText(r->name, sizeof r->name, s, e);
    e = field(s);
    copyText(r->address1, sizeof r->address1, s, e);
    e = field(s);
    copyText(r->address2, sizeof r->address2, s, e);
    e = field(s);
    copyText(r->city, sizeof r->city, s, e);
    e = field(s);
    r->state = static_cast<int16_t>(parseNumber(s, e, -1, kNumStates - 1, -1));
    r->region = regionOfState(r->state);
    e = field(s);
    copyText(r->zip, sizeof r->zip, s, e);
    e = field(s);
    copyText(r->phoneArea, sizeof r->phoneArea, s, e);
    e = field(s);
    copyText(r->phonePrefix, sizeof r->phonePrefix, s, e);
    e = field(s);
    copyText(r->phoneNumber, sizeof r->phoneNumber, s, e);
    e = field(s);
    copyText(r->faxArea, sizeof r->faxArea, s, e);
    e = field(s);
    copyText(r->faxPrefix, sizeof r->faxPrefix, s, e);
    e = field(s);
    copyText(r->faxNumber, sizeof r->faxNumber, s, e);
    e = field(s);
    copyText(r->contact, sizeof r->contact, s, e);
    e = field(s);
    // Written as a signed 32-bit number; an unsigned spelling of the same
    // bits is read too.
    long long music = parseNumber(s, e, -2147483648L, 4294967295L, 0);
    r->musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
    return r;
}

bool readEncryptedString(FILE* in, char* buffer) {
    char raw[kMaxLineLength + 2];
    size_t len = 0;
    int c;
    bool any = false;
    while ((c = std::getc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (c == kEndOfFileByte) {
            std::fseek(in, 0, SEEK_END);
            std::getc(in);
            break;
        }
        if (len < sizeof raw)
            raw[len++] = static_cast<char>(c);
    }
    if (len > 0 && raw[len - 1] == '\r' && len <= static_cast<size_t>(kMaxLineLength))
        --len;
    decodeLine(raw, len, buffer);
    return any;
}

void writeEncryptedString(FILE* out, char* text) {
    size_t len = std::strlen(text);
    scrambleInPlace(text, len);
    std::fwrite(text, 1, len, out);
}

void writeRecord(FILE* out, const rec* r) {
    char line[kMaxLineLength + 2];
    buildLine(r, line);
    writeEncryptedString(out, line);
}

void readDatabase() {
    freeAllRecords();
    int fd = ::open(dataFilePath(kDatabaseFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        selectAll();
        return;
    }
    rec* tail = nullptr;
    char line[kMaxLineLength + 1];
    auto addLine = [&](const char* start, size_t length) {
        decodeLine(start, length, line);
        if (line[0] == '\0')
            return; // empty lines are skipped
        rec* r = readRecord(line);
        if (tail)
            tail->next = r;
        else
            recordList = r;
        tail = r;
    };

    // The file is read in large blocks; a line that does not end in a block
    // is carried over to the next.
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> buffer(kBlock + kMaxLineLength + 2);
    size_t carried = 0;     // bytes of an unfinished line at the buffer's start
    bool skipping = false;  // inside the dropped rest of an over-long line
    bool ended = false;     // the end-of-file byte was met
    for (;;) {
        ssize_t got = ::read(fd, buffer.data() + carried, kBlock);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        char* begin = buffer.data();
        char* end = begin + carried + static_cast<size_t>(got);
        if (char* eof = static_cast<char*>(std::memchr(begin + carried, kEndOfFileByte,
                                                        static_cast<size_t>(got)))) {
            end = eof;
            ended = true;
        }
        char* p = begin;
        while (p < end) {
            char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl)
                break;
            if (!skipping)
                addLine(p, static_cast<size_t>(nl - p));
            skipping = false;
            p = nl + 1;
        }
        size_t rest = static_cast<size_t>(end - p);
        if (skipping) {
            rest = 0;
        } else if (rest > static_cast<size_t>(kMaxLineLength) + 1) {
            // Keep the start of an over-long line, drop the rest of it.
            addLine(p, kMaxLineLength);
            skipping = true;
            rest = 0;
        }
        std::memmove(begin, p, rest);
        carried = rest;
        if (ended)
            break;
    }
    if (carried > 0 && !skipping)
        addLine(buffer.data(), carried);
    ::close(fd);
    selectAll();
}

int writeDatabase() {
    const std::string path = dataFilePath(kDatabaseFileName);
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return 0;
    // The new file gets the permissions of the one it replaces.
    struct stat old;
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    bool ok = true;
    std::vector<char> out;
    out.reserve(1 << 20);
    auto flush = [&]() {
        size_t done = 0;
        while (ok && done < out.size()) {
            ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
        out.clear();
    };
    char line[kMaxLineLength + 2];
    for (const rec* r = recordList; r && ok; r = r->next) {
        size_t len = buildLine(r, line);
        scrambleInPlace(line, len);
        out.insert(out.end(), line, line + len);
        if (r->next) {
            out.push_back('\r');
            out.push_back('\n');
        }
        if (out.size() >= (1 << 20))
            flush();
    }
    flush();
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return 0;
    }
    // Make the rename itself durable.
    std::string dir = dataDirectory().empty() ? "." : dataDirectory();
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 1;
}

void switchRegionScheme(int16_t scheme) {
    regionsToUse = scheme;
    readRegions();
    readStates();
    for (rec* r = recordList; r; r = r->next)
        r->region = regionOfState(r->state);
}
