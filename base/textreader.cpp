// Bounded reading of lines, numbers and words from text in memory or a file.
#include "base/textreader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a file is read in few system calls, small enough to
// sit beside any caller; the longest look-ahead (a sign and a digit) is far
// below it.
constexpr size_t kChunkBytes = 64 << 10;

// Takes an int so that the -1 of peek can be tested directly: it is no digit, and number loops
// stop at the end of the text.
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// v * 10 + digit, held at LLONG_MAX instead of overflowing.
long long addDigit(long long v, int digit) {
    // With v = 922337203685477580 a digit 7 still fits and gives exactly LLONG_MAX; a digit 8
    // lowers the bound to 922337203685477579, so the result is held. Once held, v stays there for
    // any further digit.
    if (v > (LLONG_MAX - digit) / 10)
        return LLONG_MAX;
    return v * 10 + digit;
}

long long clamp(long long v, long long low, long long high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace

const char* parseDecimal(const char* p, const char* end, long long low, long long high,
                         long long& value) {
    while (p < end && isTextSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || !isDigit(*p))
        return nullptr;
    long long v = 0;
    for (; p < end && isDigit(*p); ++p)
        v = addDigit(v, *p - '0');
    // v is at most LLONG_MAX, so negating it cannot overflow.
    value = clamp(negative ? -v : v, low, high);
    return p;
}

TTextReader::TTextReader(const char* data, size_t length) : p_(data), end_(data + length) {}

TTextReader::TTextReader(int fd) : fd_(fd), chunk_(new char[kChunkBytes]) {
    p_ = end_ = chunk_.get();
}

TTextReader::~TTextReader() = default;

void TTextReader::setEndByte(char byte) {
    endByteSet_ = true;
    endByte_ = byte;
    // Bytes loaded before this call are searched here; ensure searches those that arrive later.
    if (const void* at = std::memchr(p_, byte, static_cast<size_t>(end_ - p_))) {
        end_ = static_cast<const char*>(at);
        endByteMet_ = true;
    }
}

// n must not exceed kChunkBytes: with the chunk full, read would be asked for zero bytes and its 0
// taken for the end of the file.
size_t TTextReader::ensure(size_t n) {
    size_t have = static_cast<size_t>(end_ - p_);
    if (have >= n || fd_ < 0 || endByteMet_ || error_ != 0)
        return have < n ? have : n;
    // Keep the bytes not yet read at the start of the chunk and fill the rest.
    char* start = chunk_.get();
    // The old and new places may overlap, hence memmove.
    std::memmove(start, p_, have);
    p_ = start;
    end_ = start + have;
    while (have < n) {
        ssize_t got = ::read(fd_, start + have, kChunkBytes - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_ = errno;
            break;
        }
        if (got == 0) {
            fd_ = -1; // the end of the file: no more reads
            break;
        }
        char* fresh = start + have;
        have += static_cast<size_t>(got);
        end_ = start + have;
        if (endByteSet_) {
            // Only the fresh bytes are searched, since the ones kept from before hold no end byte.
            if (void* at = std::memchr(fresh, endByte_, static_cast<size_t>(got))) {
                end_ = static_cast<const char*>(at);
                have = static_cast<size_t>(end_ - start);
                endByteMet_ = true;
                break;
            }
        }
    }
    return have < n ? have : n;
}

int TTextReader::peek(size_t ahead) {
    if (ensure(ahead + 1) <= ahead) {
        ended_ = true;
        return -1;
    }
    // Without the cast a byte FFh could come out as -1 and pass for the end.
    return static_cast<unsigned char>(p_[ahead]);
}

int TTextReader::next() {
    int c = peek();
    if (c >= 0)
        ++p_;
    return c;
}

bool TTextReader::readLine(char* buffer, size_t max, size_t* length) {
    size_t kept = 0;
    size_t total = 0;
    // The last character is remembered apart from the chunk and the buffer: a carriage return may
    // end one chunk with its line feed in the next, or lie beyond max.
    char last = '\0';
    bool any = false;
    for (;;) {
        if (ensure(1) == 0) {
            ended_ = true;
            break;
        }
        any = true;
        // Take the rest of the line that the chunk holds in one step.
        const size_t have = static_cast<size_t>(end_ - p_);
        const char* nl = static_cast<const char*>(std::memchr(p_, '\n', have));
        const size_t part = nl ? static_cast<size_t>(nl - p_) : have;
        if (kept < max) {
            const size_t take = part < max - kept ? part : max - kept;
            std::memcpy(buffer + kept, p_, take);
            kept += take;
        }
        if (part > 0)
            last = p_[part - 1];
        total += part;
        p_ += part;
        if (nl) {
            ++p_;
            break;
        }
    }
    // The carriage return before the line end is not part of the line; a
    // line cut short never loses its last kept character to it.
    const size_t content = total > 0 && last == '\r' ? total - 1 : total;
    // For "abc" and a carriage return, total is 4 and content 3: with max 10 the kept 4 drop to 3,
    // with max 3 all three letters stay.
    if (content < kept)
        kept = content;
    buffer[kept] = '\0';
    if (length)
        *length = kept;
    return any;
}

bool TTextReader::readLine(std::string& line, size_t max) {
    // The extra character is room for the NUL; the second resize cuts it off again.
    line.resize(max + 1);
    size_t length = 0;
    const bool any = readLine(line.data(), max, &length);
    line.resize(length);
    return any;
}

void TTextReader::skipSpace() {
    int c;
    while ((c = peek()) >= 0 && isTextSpace(static_cast<char>(c)))
        ++p_;
}

bool TTextReader::readNumber(long long& value, long long low, long long high) {
    skipSpace();
    int c = peek();
    bool negative = false;
    size_t at = 0;
    if (c == '-' || c == '+') {
        negative = c == '-';
        at = 1;
    }
    if (!isDigit(peek(at)))
        return false;
    // The sign is consumed only now that a digit is known to follow; "-x" leaves the minus unread.
    // It is held as an offset because peek may have moved the bytes.
    p_ += at;
    long long v = 0;
    while (isDigit(c = peek())) {
        v = addDigit(v, c - '0');
        ++p_;
    }
    value = clamp(negative ? -v : v, low, high);
    return true;
}

bool TTextReader::readChar(char& c) {
    skipSpace();
    int got = next();
    if (got < 0)
        return false;
    c = static_cast<char>(got);
    return true;
}

bool TTextReader::readWord(char* buffer, size_t max) {
    skipSpace();
    size_t kept = 0;
    int c;
    bool any = false;
    while ((c = peek()) >= 0 && !isTextSpace(static_cast<char>(c))) {
        any = true;
        if (kept < max)
            buffer[kept++] = static_cast<char>(c);
        ++p_;
    }
    // Without a word the buffer is left as it was, unlike in readLine.
    if (any)
        buffer[kept] = '\0';
    return any;
}

void TTextReader::skipLine() {
    int c;
    while ((c = next()) >= 0 && c != '\n') {
    }
}

int readWholeFile(const char* path, size_t limit, std::string& data, TFailure* failure) {
    data.clear();
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(failure, systemFailure("open", path, errno));
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > limit) {
            ::close(fd);
            return fail(failure, systemFailure("read", path, EFBIG));
        }
        data.reserve(static_cast<size_t>(info.st_size));
    }
    // One byte more than the limit tells a file that is too large from one
    // that just fits, whatever stat said.
    char block[kChunkBytes];
    int error = 0;
    for (;;) {
        // Room never falls to 0, because the loop ends once data exceeds the limit, so a read of 0
        // really means the end. With limit 10 and 10 bytes held, one more byte is asked for: if it
        // comes, the file is too large.
        size_t room = limit + 1 - data.size();
        ssize_t got = ::read(fd, block, room < sizeof block ? room : sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved at once, since close may change errno.
            error = errno;
            break;
        }
        if (got == 0)
            break;
        data.append(block, static_cast<size_t>(got));
        if (data.size() > limit) {
            error = EFBIG;
            break;
        }
    }
    ::close(fd);
    if (error != 0) {
        // A failed read leaves no partial content behind.
        data.clear();
        return fail(failure, systemFailure("read", path, error));
    }
    return 1;
}
