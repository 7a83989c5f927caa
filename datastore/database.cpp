#include "datastore/database.h"

#include "base/atomicfile.h"
#include "base/textreader.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The end-of-file byte of text files written by old DOS and Windows tools.
constexpr char kEndOfFileByte = 0x1A;

// Unscrambles length characters into buffer; a character that unscrambles
// to a zero byte ends the text there.
void unscrambleInto(const char* line, size_t length, char* buffer) {
    if (const void* zero = std::memchr(line, scrambleOffset, length))
        length = static_cast<size_t>(static_cast<const char*>(zero) - line);
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(static_cast<unsigned char>(line[i]) - scrambleOffset);
    buffer[length] = '\0';
}

// The length of a raw line of the file (without its line feed) that is
// read: without a carriage return at its end, and at most kMaxLineLength.
size_t usedLength(const char* line, size_t length) {
    return keptLineLength(line, length, kMaxLineLength);
}

// The fields of a line are parsed either from plain text or straight from
// the scrambled bytes of the file, unscrambling while they are copied, so
// that loading makes one pass over each line.
struct TPlain {
    static constexpr char kSeparator = '*';
    static char decode(char c) { return c; }
};

struct TScrambled {
    static constexpr char kSeparator = static_cast<char>('*' + scrambleOffset);
    static char decode(char c) {
        return static_cast<char>(static_cast<unsigned char>(c) - scrambleOffset);
    }
};

// Reads the fields of one line in a single pass. A line with too few
// separators gives empty trailing fields; a character that decodes to a
// zero byte ends the line there.
template <class Code> class TFieldReader {
  public:
    TFieldReader(const char* p, const char* end) : p_(p), end_(end) {}

    // Copies the next field, cut to the width of its buffer; returns the
    // length copied.
    size_t text(char* field, size_t width) {
        size_t n = 0;
        const size_t max = width - 1;
        while (p_ < end_) {
            char c = *p_;
            if (c == Code::kSeparator)
                break;
            char d = Code::decode(c);
            if (d == '\0') {
                end_ = p_;
                break;
            }
            if (n < max)
                field[n++] = d;
            ++p_;
        }
        field[n] = '\0';
        if (p_ < end_)
            ++p_; // the separator
        return n;
    }

    // The next field as a decimal number: leading blanks skipped, stops at
    // the first character that is not part of it. Empty or non-numeric
    // text, and values outside [low, high], give fallback.
    long long number(long long low, long long high, long long fallback) {
        char buffer[24];
        const size_t length = text(buffer, sizeof buffer);
        long long v;
        if (!parseDecimal(buffer, buffer + length, LLONG_MIN, LLONG_MAX, v))
            return fallback;
        return (v < low || v > high) ? fallback : v;
    }

  private:
    const char* p_;
    const char* end_;
};

// Parses the fields of a line into r; every field is written.
template <class Code> void parseFields(const char* p, const char* lineEnd, rec* r) {
    TFieldReader<Code> in(p, lineEnd);
    // A type outside the table is kept as it was read, so that saving
    // gives it back; the filters and lists pass over it. Only a number no
    // int16 can hold means none.
    r->businessType = static_cast<int16_t>(in.number(INT16_MIN, INT16_MAX, -1));
    in.text(r->name, sizeof r->name);
    in.text(r->address1, sizeof r->address1);
    in.text(r->address2, sizeof r->address2);
    in.text(r->city, sizeof r->city);
    r->state = static_cast<int16_t>(in.number(-1, kNumStates - 1, -1));
    r->region = regionOfState(r->state);
    in.text(r->zip, sizeof r->zip);
    in.text(r->phoneArea, sizeof r->phoneArea);
    in.text(r->phonePrefix, sizeof r->phonePrefix);
    in.text(r->phoneNumber, sizeof r->phoneNumber);
    in.text(r->faxArea, sizeof r->faxArea);
    in.text(r->faxPrefix, sizeof r->faxPrefix);
    in.text(r->faxNumber, sizeof r->faxNumber);
    in.text(r->contact, sizeof r->contact);
    // Written as a signed 32-bit number; an unsigned spelling of the same
    // bits is read too.
    long long music = in.number(-2147483648LL, 4294967295LL, 0);
    r->musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
}

// A number field of the raw line, [begin, end), read as TFieldReader reads
// it: at most its first 23 characters.
long long rawNumber(const char* begin, const char* end, long long low, long long high,
                    long long fallback) {
    // Most fields are a few digits, perhaps after a minus: read at once.
    const size_t length = static_cast<size_t>(end - begin);
    if (length > 0 && length <= 9) {
        const char* p = begin;
        const bool negative = length > 1 && TScrambled::decode(*p) == '-';
        p += negative;
        long long v = 0;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(TScrambled::decode(*p) - '0');
            if (digit > 9)
                break;
            v = v * 10 + digit;
        }
        if (p == end) {
            v = negative ? -v : v;
            return (v < low || v > high) ? fallback : v;
        }
    }
    char buffer[24];
    size_t n = static_cast<size_t>(end - begin);
    if (n > sizeof buffer - 1)
        n = sizeof buffer - 1;
    for (size_t i = 0; i < n; ++i)
        buffer[i] = TScrambled::decode(begin[i]);
    long long v;
    if (!parseDecimal(buffer, buffer + n, LLONG_MIN, LLONG_MAX, v))
        return fallback;
    return (v < low || v > high) ? fallback : v;
}

constexpr int kFields = 15;

// Room for the separators that findSeparators finds: it may note those of
// a whole sixteen bytes past the ones asked for.
constexpr int kSeparatorRoom = kFields + 16;

// The bits set in a 16-bit mask.
int bitsSet(unsigned bits) {
    bits = bits - ((bits >> 1) & 0x5555u);
    bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
    bits = (bits + (bits >> 4)) & 0x0F0Fu;
    return static_cast<int>((bits + (bits >> 8)) & 0x1Fu);
}

// Finds the separators of the first fields fields of the line [start,
// end), sixteen bytes at a time where the processor allows, into room for
// kSeparatorRoom; a byte that unscrambles to zero ends the line there, as
// it ends the loader's reading, and end is moved to it. Returns how many
// were found, at most fields.
int findSeparators(const char* start, const char*& end, int fields, const char** separators) {
    int found = 0;
    const char* p = start;
#ifdef __SSE2__
    const __m128i separator = _mm_set1_epi8(TScrambled::kSeparator);
    const __m128i zero = _mm_set1_epi8(static_cast<char>(scrambleOffset));
    // The sixteen bytes at chunk, of which the first skip were seen before.
    // Returns false once the line has ended in them.
    auto scan = [&](const char* chunk, unsigned skip) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
        const unsigned seen = ~((1u << skip) - 1);
        unsigned bits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))) & seen;
        const unsigned zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & seen;
        if (zeros) {
            const unsigned z = static_cast<unsigned>(__builtin_ctz(zeros));
            bits &= (1u << z) - 1;
            end = chunk + z;
        }
        // Four places are written whatever the count, which is mostly
        // less, so that the count decides no branch.
        const int count = bitsSet(bits);
        const char** out = separators + found;
        for (int k = 0; k < 4; ++k) {
            out[k] = chunk + __builtin_ctz(bits | 0x10000u);
            bits &= bits - 1;
        }
        for (int k = 4; k < count; ++k) {
            out[k] = chunk + __builtin_ctz(bits);
            bits &= bits - 1;
        }
        found += count;
        return zeros == 0;
    };
    bool going = true;
    for (; going && found < fields && end - p >= 16; p += 16)
        going = scan(p, 0);
    // The last bytes of a line of sixteen or more, read as the sixteen
    // that end it.
    if (going && found < fields && p < end && end - start >= 16)
        going = scan(end - 16, static_cast<unsigned>(16 - (end - p)));
    if (!going || found >= fields || end - start >= 16)
        return found < fields ? found : fields;
#endif
    for (; p < end && found < fields; ++p) {
        if (*p == TScrambled::kSeparator) {
            separators[found++] = p;
        } else if (TScrambled::decode(*p) == '\0') {
            end = p;
            break;
        }
    }
    return found;
}

// Decodes the bytes of a field, [begin, end), cut to width - 1, into the
// field and ends it with a NUL. Sixteen bytes at a time where the
// processor allows, read no further than limit; the last sixteen may be
// written past the field's NUL, up to 15 bytes on, over the fields that
// follow it in the record, which are written afterwards.
void decodeField(const char* begin, const char* end, const char* limit, rec* r, size_t offset,
                 size_t width) {
    char* const field = reinterpret_cast<char*>(r) + offset;
    size_t n = static_cast<size_t>(end - begin);
    if (n > width - 1)
        n = width - 1;
    size_t i = 0;
#ifdef __SSE2__
    const __m128i scramble = _mm_set1_epi8(static_cast<char>(scrambleOffset));
    for (; i < n && limit - (begin + i) >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field + i), _mm_sub_epi8(v, scramble));
    }
#endif
    for (; i < n; ++i)
        field[i] = TScrambled::decode(begin[i]);
    field[n] = '\0';
}

// The text fields in the order of the line, which is also their order in
// the record: each is decoded before the next, so that what one writes
// past its end is overwritten. The numbers, and the links, are written
// after every text.
constexpr size_t kLastTextRoom = sizeof(rec) - offsetof(rec, contact) - sizeof(rec::contact);
static_assert(offsetof(rec, name) < offsetof(rec, address1) &&
                  offsetof(rec, address1) < offsetof(rec, address2) &&
                  offsetof(rec, address2) < offsetof(rec, city) &&
                  offsetof(rec, city) < offsetof(rec, zip) &&
                  offsetof(rec, zip) < offsetof(rec, phoneArea) &&
                  offsetof(rec, phoneArea) < offsetof(rec, phonePrefix) &&
                  offsetof(rec, phonePrefix) < offsetof(rec, phoneNumber) &&
                  offsetof(rec, phoneNumber) < offsetof(rec, faxArea) &&
                  offsetof(rec, faxArea) < offsetof(rec, faxPrefix) &&
                  offsetof(rec, faxPrefix) < offsetof(rec, faxNumber) &&
                  offsetof(rec, faxNumber) < offsetof(rec, contact) && kLastTextRoom >= 15,
              "the text fields lie in the record in the order of the line");

// Parses a raw line, [start, end), into r as parseFields<TScrambled> does,
// finding its separators first; the links are left as they were.
void parseScrambledLine(const char* start, const char* end, rec* r) {
    const char* const limit = end;
    const char* separators[kSeparatorRoom];
    const int found = findSeparators(start, end, kFields, separators);
    auto begins = [&](int i) { return i == 0 ? start : i <= found ? separators[i - 1] + 1 : end; };
    auto ends = [&](int i) { return i < found ? separators[i] : end; };
    auto text = [&](int i, size_t offset, size_t width) {
        decodeField(begins(i), ends(i), limit, r, offset, width);
    };
    text(1, offsetof(rec, name), sizeof r->name);
    text(2, offsetof(rec, address1), sizeof r->address1);
    text(3, offsetof(rec, address2), sizeof r->address2);
    text(4, offsetof(rec, city), sizeof r->city);
    text(6, offsetof(rec, zip), sizeof r->zip);
    text(7, offsetof(rec, phoneArea), sizeof r->phoneArea);
    text(8, offsetof(rec, phonePrefix), sizeof r->phonePrefix);
    text(9, offsetof(rec, phoneNumber), sizeof r->phoneNumber);
    text(10, offsetof(rec, faxArea), sizeof r->faxArea);
    text(11, offsetof(rec, faxPrefix), sizeof r->faxPrefix);
    text(12, offsetof(rec, faxNumber), sizeof r->faxNumber);
    text(13, offsetof(rec, contact), sizeof r->contact);
    r->businessType = static_cast<int16_t>(rawNumber(begins(0), ends(0), INT16_MIN, INT16_MAX, -1));
    r->state = static_cast<int16_t>(rawNumber(begins(5), ends(5), -1, kNumStates - 1, -1));
    r->region = regionOfState(r->state);
    const long long music = rawNumber(begins(14), ends(14), -2147483648LL, 4294967295LL, 0);
    r->musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
}

rec* newRecord() {
    rec* r = allocateRecord();
    r->next = nullptr;
    r->nextSelected = nullptr;
    return r;
}

// Whether a character of a field survives writing and reading back: the
// separator would split the field, and a character that scrambles to a
// zero byte, a line feed, a carriage return or the end-of-file byte would
// end the text, the line or the file. Every other character, control
// characters included, is stored as it is.
constexpr bool storable(int c) {
    const unsigned char s = static_cast<unsigned char>(c + scrambleOffset);
    return c != '*' && s != '\0' && s != '\n' && s != '\r' && s != kEndOfFileByte;
}

// How each character of a field is stored: the characters that cannot be
// stored as blanks. The scrambled table gives the byte written to the file.
struct TStoredCharacters {
    unsigned char plain[256];
    unsigned char scrambled[256];
    constexpr TStoredCharacters() : plain(), scrambled() {
        for (int c = 0; c < 256; ++c) {
            plain[c] = static_cast<unsigned char>(storable(c) ? c : ' ');
            scrambled[c] = static_cast<unsigned char>(plain[c] + scrambleOffset);
        }
    }
};

constexpr TStoredCharacters kStored;

// Builds a record's line as plain text or straight in its scrambled form.
template <bool Scrambled> class TLineWriter {
  public:
    explicit TLineWriter(char* out) : out_(out) {}

    void text(const char* t) {
        const unsigned char* table = Scrambled ? kStored.scrambled : kStored.plain;
        for (; *t; ++t)
            *out_++ = static_cast<char>(table[static_cast<unsigned char>(*t)]);
        separator();
    }

    void number(long value) {
        char digits[24];
        int n = 0;
        unsigned long magnitude =
            value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            put('-');
        while (n)
            put(digits[--n]);
        separator();
    }

    char* end() const { return out_; }

  private:
    void put(char c) { *out_++ = Scrambled ? static_cast<char>(c + scrambleOffset) : c; }
    void separator() { put('*'); }

    char* out_;
};

// Writes a record's line (at most 288 characters) at out; returns the end.
template <bool Scrambled> char* buildLine(const rec* r, char* out) {
    TLineWriter<Scrambled> w(out);
    w.number(r->businessType);
    w.text(r->name);
    w.text(r->address1);
    w.text(r->address2);
    w.text(r->city);
    w.number(r->state);
    w.text(r->zip);
    w.text(r->phoneArea);
    w.text(r->phonePrefix);
    w.text(r->phoneNumber);
    w.text(r->faxArea);
    w.text(r->faxPrefix);
    w.text(r->faxNumber);
    w.text(r->contact);
    w.number(r->musicTypes);
    return w.end();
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
    rec* r = newRecord();
    parseFields<TPlain>(line, line + std::strlen(line), r);
    return r;
}

bool readEncryptedString(TTextReader& in, char* buffer) {
    in.setEndByte(kEndOfFileByte);
    char raw[kMaxLineLength + 1];
    size_t length = 0;
    const bool any = in.readLine(raw, kMaxLineLength, &length);
    unscrambleInto(raw, length, buffer);
    return any;
}

void writeEncryptedString(FILE* out, char* text) {
    size_t len = std::strlen(text);
    scrambleInPlace(text, len);
    std::fwrite(text, 1, len, out);
}

void writeRecord(FILE* out, const rec* r) {
    char line[kMaxLineLength + 2];
    *buildLine<false>(r, line) = '\0';
    writeEncryptedString(out, line);
}

namespace {

// The records parsed from a stretch of the file, in file order.
struct TChain {
    rec* head = nullptr;
    rec* tail = nullptr;

    // Links both chains, so that the loaded list is selected as a whole
    // without another walk over it.
    void append(rec* r) {
        if (tail) {
            tail->next = r;
            tail->nextSelected = r;
        } else {
            head = r;
        }
        tail = r;
    }
    void append(const TChain& other) {
        if (!other.head)
            return;
        append(other.head);
        tail = other.tail;
    }
};

// Whether a raw line of used length makes a record. Empty lines are
// skipped; so is a line whose first character unscrambles to a zero byte,
// which ends it at once.
bool makesRecord(const char* start, size_t length) {
    return length > 0 && static_cast<unsigned char>(start[0]) != scrambleOffset;
}

// The line feed that ends the line at p, or end for a last line that none
// ends.
const char* lineEnd(const char* p, const char* end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    return nl ? static_cast<const char*>(nl) : end;
}

const char* nextLine(const char* nl, const char* end) {
    return nl == end ? end : nl + 1;
}

// The lines of a stretch of the file are taken a piece of about this size
// at a time: found, given their records, then parsed while their bytes are
// still in the processor's cache.
constexpr size_t kPieceBytes = size_t(64) << 10;

// Parses the lines of [begin, end), each but the last ended by a line feed
// (the last may lack it). Room is taken for the records that the lines
// make, not for every line feed, so that a file of empty lines asks for no
// memory. Throws std::bad_alloc when the records do not fit.
TChain parseLines(const char* begin, const char* end) {
    TChain chain;
    std::vector<std::pair<const char*, size_t>> lines; // those that make records
    for (const char* p = begin; p < end;) {
        lines.clear();
        const char* const pieceEnd =
            static_cast<size_t>(end - p) > kPieceBytes ? p + kPieceBytes : end;
        while (p < pieceEnd) {
            const char* nl = lineEnd(p, end);
            const size_t length = usedLength(p, static_cast<size_t>(nl - p));
            if (makesRecord(p, length))
                lines.emplace_back(p, length);
            p = nextLine(nl, end);
        }
        if (lines.empty())
            continue;
        rec* r = allocateRecordArray(lines.size());
        for (const auto& [start, length] : lines) {
            parseScrambledLine(start, start + length, r);
            r->next = nullptr;
            r->nextSelected = nullptr;
            chain.append(r++);
        }
    }
    return chain;
}

// Below this a run of lines is parsed on one thread.
constexpr size_t kParallelBytes = size_t(64) << 10;

// The pieces in which a large run is handed to the threads: many for each
// thread, so that one the system keeps waiting holds the others up for no
// more than a piece.
constexpr size_t kThreadPieceBytes = size_t(256) << 10;

// Parses runs of lines on this thread and on up to threads - 1 others,
// which take pieces of the run as they come free and are kept for the
// next run. A thread that cannot be started leaves its share to the rest.
class TParserThreads {
  public:
    explicit TParserThreads(unsigned threads) : threads_(threads ? threads : 1) {}
    TParserThreads(const TParserThreads&) = delete;
    TParserThreads& operator=(const TParserThreads&) = delete;

    ~TParserThreads() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& w : workers_)
            w.join();
    }

    // The records of [begin, end) in file order. Throws std::bad_alloc
    // when they do not fit, once every piece is done.
    TChain parse(const char* begin, const char* end) {
        if (threads_ <= 1 || static_cast<size_t>(end - begin) < kParallelBytes)
            return parseLines(begin, end);
        startWorkers();
        std::unique_lock<std::mutex> lock(mutex_);
        pieces_.clear();
        for (const char* p = begin; p < end;) {
            const char* cut = static_cast<size_t>(end - p) > kThreadPieceBytes
                                  ? nextLine(lineEnd(p + kThreadPieceBytes, end), end)
                                  : end;
            pieces_.push_back({p, cut, TChain(), false});
            p = cut;
        }
        next_ = 0;
        left_ = pieces_.size();
        work_.notify_all();
        while (left_ > 0) {
            if (next_ < pieces_.size()) {
                parseNext(lock);
            } else {
                done_.wait(lock);
            }
        }
        TChain chain;
        bool outOfMemory = false;
        for (const TPiece& piece : pieces_) {
            outOfMemory = outOfMemory || piece.outOfMemory;
            chain.append(piece.chain);
        }
        pieces_.clear();
        if (outOfMemory)
            throw std::bad_alloc();
        return chain;
    }

  private:
    struct TPiece {
        const char* begin;
        const char* end;
        TChain chain;
        bool outOfMemory;
    };

    void startWorkers() {
        while (workers_.size() + 1 < threads_ && !noMoreThreads_) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (...) {
                noMoreThreads_ = true;
            }
        }
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stop_ || next_ < pieces_.size(); });
            if (stop_)
                return;
            parseNext(lock);
        }
    }

    // Takes the next piece and parses it; called and returns with lock
    // held.
    void parseNext(std::unique_lock<std::mutex>& lock) {
        TPiece& piece = pieces_[next_++];
        lock.unlock();
        try {
            piece.chain = parseLines(piece.begin, piece.end);
        } catch (const std::bad_alloc&) {
            piece.outOfMemory = true;
        }
        lock.lock();
        if (--left_ == 0)
            done_.notify_all();
    }

    const unsigned threads_;
    std::mutex mutex_;
    std::condition_variable work_; // a piece to take, or the end
    std::condition_variable done_; // every piece of the run parsed
    std::vector<std::thread> workers_;
    bool noMoreThreads_ = false;
    bool stop_ = false;
    std::vector<TPiece> pieces_; // of the current run
    size_t next_ = 0;            // the next piece to take
    size_t left_ = 0;            // pieces not yet parsed
};

unsigned loaderThreadCount = 0; // 0: one per processor, at most 8

unsigned loaderThreads() {
    if (loaderThreadCount)
        return loaderThreadCount;
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 8 ? 8 : n;
}

} // namespace

size_t loaderBlockBytes = size_t(16) << 20;
bool loaderMapsFile = true;

void setLoaderThreads(unsigned threads, size_t blockBytes, bool mapFile) {
    loaderThreadCount = threads;
    loaderBlockBytes = blockBytes ? blockBytes : size_t(16) << 20;
    loaderMapsFile = mapFile;
}

namespace {

// The lines of the file as its blocks arrive in one buffer: the whole lines
// of a block are parsed at once, a line that does not end in the block is
// carried over to the start of the buffer for the next, and of an
// over-long line only the start is kept.
class TBlockParser {
  public:
    TBlockParser(char* buffer, const TLineRunHandler& handler)
        : buffer_(buffer), handler_(handler) {}

    // Where the next block is to be read.
    char* readPosition() const { return buffer_ + carried_; }

    // Parses the got bytes just read at readPosition(). Returns false once
    // the end-of-file byte has ended the file.
    bool parseBlock(size_t got) {
        char* p = buffer_;
        char* end = buffer_ + carried_ + got;
        char* eof = static_cast<char*>(std::memchr(buffer_ + carried_, kEndOfFileByte, got));
        if (eof)
            end = eof;
        if (skipping_) {
            char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            p = nl ? nl + 1 : end;
            skipping_ = nl == nullptr;
        }
        char* last = afterLastLineFeed(p, end);
        if (last > p) {
            handler_(p, last);
            p = last;
        }
        size_t rest = static_cast<size_t>(end - p);
        if (!skipping_ && rest > static_cast<size_t>(kMaxLineLength) + 1) {
            // Keep the start of an over-long line, drop the rest of it. The
            // line goes on past the block, so it is read as any line longer
            // than the limit: a carriage return among its first characters
            // is one of them, not its end.
            handler_(p, p + rest);
            skipping_ = true;
        }
        if (skipping_)
            rest = 0;
        std::memmove(buffer_, p, rest);
        carried_ = rest;
        return eof == nullptr;
    }

    // The last line, which no line feed ended.
    void finish() {
        if (carried_ > 0 && !skipping_)
            handler_(buffer_, buffer_ + carried_);
    }

  private:
    static char* afterLastLineFeed(char* begin, char* end) {
        for (char* q = end; q > begin; --q) {
            if (q[-1] == '\n')
                return q;
        }
        return begin;
    }

    char* buffer_;
    const TLineRunHandler& handler_;
    size_t carried_ = 0;    // bytes of an unfinished line at the buffer's start
    bool skipping_ = false; // inside the dropped rest of an over-long line
};

// Reads the open database file and hands its lines to handler. Returns 0,
// or the system's error number of a failed read (ENOMEM when the buffer
// cannot be had). What the handler throws goes through.
// The result of mapLineBlocks when the file cannot be mapped.
constexpr int kNotMapped = -1;

// Of a window [p, end) of the rest of a line longer than a window: how many
// bytes go with the line, its line feed included; skipping ends with the
// line, and eof is set when an end-of-file byte ends the file in it.
size_t passLongLine(const char* p, const char* end, bool& skipping, bool& eof) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* stop = nl ? static_cast<const char*>(nl) : end;
    eof = std::memchr(p, kEndOfFileByte, static_cast<size_t>(stop - p)) != nullptr;
    skipping = nl == nullptr;
    return static_cast<size_t>(nl ? stop + 1 - p : end - p);
}

// Hands the lines of a window [p, end) to handler, up to its last line
// feed unless it is the file's last window: how many bytes were handed. A
// window in which no line ends is the start of a line longer than any kept,
// handed whole, its rest passed by (skipping). The end-of-file byte ends
// the file, and the line it is in (eof).
size_t handWindow(const char* p, const char* end, bool last, const TLineRunHandler& handler,
                  bool& skipping, bool& eof) {
    const char* runEnd = end;
    if (!last) {
        const void* nl = ::memrchr(p, '\n', static_cast<size_t>(end - p));
        runEnd = nl ? static_cast<const char*>(nl) + 1 : end;
        skipping = nl == nullptr;
    }
    if (const void* at = std::memchr(p, kEndOfFileByte, static_cast<size_t>(runEnd - p))) {
        if (static_cast<const char*>(at) > p)
            handler(p, static_cast<const char*>(at));
        eof = true;
        return 0;
    }
    handler(p, runEnd);
    return static_cast<size_t>(runEnd - p);
}

// Maps the open database file and hands its lines to handler a window of
// about windowBytes at a time, in the runs readLineBlocks gives. Each window
// is mapped in turn into one place the size of a window, over the one
// before, so that no more than a window of the file is ever mapped or held,
// however large the file or its lines: of a line longer than a window the
// window's part is handed over and the rest passed by. Nothing is copied or
// cleared: the pages are those of the system's cache. Returns 0, the
// system's error number, or kNotMapped.
int mapLineBlocks(int fd, size_t windowBytes, const TLineRunHandler& handler,
                  const std::function<void(size_t)>& onMapped) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return kNotMapped;
    const size_t size = static_cast<size_t>(info.st_size);
    if (size == 0)
        return 0;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // A window holds several lines of the longest kept, and starts up to a
    // page before its first byte.
    const size_t longest = size_t{4} * (kMaxLineLength + 2);
    const size_t window =
        ((windowBytes > longest ? windowBytes : longest) + page - 1) / page * page;
    const size_t span = window + page;
    void* place =
        ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (place == MAP_FAILED)
        return kNotMapped;
    std::unique_ptr<void, std::function<void(void*)>> unmap(place,
                                                            [span](void* p) { ::munmap(p, span); });
    bool skipping = false; // inside the rest of a line longer than a window
    for (size_t offset = 0; offset < size;) {
        const size_t base = offset / page * page;
        const size_t length = size - base < span ? size - base : span;
        void* mapped =
            ::mmap(place, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(base));
        if (mapped == MAP_FAILED)
            return offset == 0 ? kNotMapped : errno;
        if (offset == 0 && onMapped)
            onMapped(size);
        const char* p = static_cast<const char*>(mapped) + (offset - base);
        const size_t left = base + length - offset;
        const char* end = p + (left < window ? left : window);
        bool eof = false;
        offset += skipping ? passLongLine(p, end, skipping, eof)
                           : handWindow(p, end, offset + static_cast<size_t>(end - p) == size,
                                        handler, skipping, eof);
        if (eof)
            return 0;
    }
    return 0;
}

int readLineBlocks(int fd, size_t blockBytes, const TLineRunHandler& handler) {
    // The file is read in large blocks into one buffer, no larger than the
    // file needs and not cleared.
    size_t kBlock = blockBytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size >= 0 &&
        static_cast<size_t>(info.st_size) + 1 < kBlock) {
        kBlock = static_cast<size_t>(info.st_size) + 1;
    }
    // One buffer, reused for every block, on huge pages where the system
    // offers them: a few page faults instead of one per 4 KB.
    const size_t bufferBytes = kBlock + kMaxLineLength + 2;
    void* mapped =
        ::mmap(nullptr, bufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return errno;
#ifdef MADV_HUGEPAGE
    ::madvise(mapped, bufferBytes, MADV_HUGEPAGE);
#endif
    std::unique_ptr<void, std::function<void(void*)>> storage(
        mapped, [bufferBytes](void* p) { ::munmap(p, bufferBytes); });
    TBlockParser parser(static_cast<char*>(mapped), handler);
    for (;;) {
        ssize_t got = ::read(fd, parser.readPosition(), kBlock);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0 || !parser.parseBlock(static_cast<size_t>(got)))
            break;
    }
    parser.finish();
    return 0;
}

int databaseFailure(TFailure* failure, const char* step, const std::string& path, int error) {
    TFailure why = systemFailure(step, path, error);
    if (error == ENOMEM)
        why.detail = "its records do not fit in memory";
    why.message = "Could not read database file " + path + ": " + why.reason() + ".\nAborting.";
    return fail(failure, std::move(why));
}

// The result of readDatabaseInPieces when the file is to be read in order
// instead.
constexpr int kReadInOrder = -2;

// Bytes read past the end of a piece: the kept part of a line that starts
// in it, and enough more to tell a longer line from one that ends there.
constexpr size_t kPieceMargin = kMaxLineLength + 6;

// Reads the bytes [from, to) of the file into buffer. Returns how many were
// read, fewer only at the file's end, or the system's error number as a
// negative count.
ssize_t readAt(int fd, char* buffer, size_t from, size_t to) {
    size_t done = 0;
    while (from + done < to) {
        const ssize_t got =
            ::pread(fd, buffer + done, to - from - done, static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -errno;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// How one piece of the file went.
struct TPieceRead {
    int error = 0;        // of a read that failed
    bool inOrder = false; // an end-of-file byte, or a file that shrank
};

// The records of the lines that start in piece [start, end) of a file of
// size bytes, read with its byte before and kPieceMargin after into buffer.
TChain readPiece(int fd, size_t size, size_t start, size_t end, char* buffer, TPieceRead& read) {
    const size_t from = start > 0 ? start - 1 : 0;
    const size_t to = end + kPieceMargin < size ? end + kPieceMargin : size;
    const ssize_t got = readAt(fd, buffer, from, to);
    if (got < 0) {
        read.error = static_cast<int>(-got);
        return {};
    }
    // The end-of-file byte ends the file in the middle of a line, perhaps of
    // one that began pieces before: such files are read in order.
    if (static_cast<size_t>(got) < to - from || std::memchr(buffer, kEndOfFileByte, to - from)) {
        read.inOrder = true;
        return {};
    }
    const char* own = buffer + (start - from);
    const char* ownEnd = buffer + (end - from);
    const char* dataEnd = buffer + (to - from);
    // The first line that starts in the piece, after the line feed that
    // ends the line before.
    const char* first = own;
    if (start > 0 && buffer[0] != '\n') {
        const void* nl = std::memchr(own, '\n', static_cast<size_t>(ownEnd - own));
        if (!nl)
            return {};
        first = static_cast<const char*>(nl) + 1;
    }
    if (first >= ownEnd)
        return {};
    // The last ends at the first line feed from the piece's last byte on;
    // one that goes on past the margin is longer than any line kept, and
    // what was read of it is its kept part.
    const void* nl = std::memchr(ownEnd - 1, '\n', static_cast<size_t>(dataEnd - (ownEnd - 1)));
    const char* last = nl ? static_cast<const char*>(nl) + 1 : dataEnd;
    return parseLines(first, last);
}

// Reads the open regular file of size bytes in pieces at their places, on
// up to threads threads at once, each thread parsing the lines of a piece
// from a buffer of its own while they are in its cache: no page of the
// file is mapped or copied twice. Returns 0 with the records, the system's
// error number, ENOMEM, or kReadInOrder.
int readInPieces(int fd, size_t size, size_t pieceBytes, unsigned threads, TChain& chain) {
    const size_t pieces = (size + pieceBytes - 1) / pieceBytes;
    std::vector<TChain> parts(pieces);
    std::vector<TPieceRead> reads(pieces);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfMemory{false};
    auto work = [&] {
        try {
            std::unique_ptr<char[]> buffer(new char[pieceBytes + kPieceMargin + 1]);
            for (size_t k = next++; k < pieces && !stop; k = next++) {
                const size_t start = k * pieceBytes;
                const size_t end = size - start > pieceBytes ? start + pieceBytes : size;
                parts[k] = readPiece(fd, size, start, end, buffer.get(), reads[k]);
                if (reads[k].error != 0 || reads[k].inOrder)
                    stop = true;
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            stop = true;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 1; k < threads && k < pieces; ++k) {
        try {
            workers.emplace_back(work);
        } catch (...) {
            break; // the threads started, and this one, take the pieces
        }
    }
    work();
    for (std::thread& w : workers)
        w.join();
    if (outOfMemory)
        return ENOMEM;
    for (const TPieceRead& read : reads) {
        if (read.error != 0)
            return read.error;
        if (read.inOrder)
            return kReadInOrder;
    }
    for (const TChain& part : parts)
        chain.append(part);
    return 0;
}

// Loads a regular file in pieces (readInPieces). Returns 1 with the records
// (none when there is no file), 0 with the failure, or kReadInOrder.
int readDatabaseInPieces(TChain& chain, TFailure* failure) {
    if (!loaderMapsFile)
        return kReadInOrder;
    const std::string path = dataFilePath(kDatabaseFileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;
        return databaseFailure(failure, "open", path, errno);
    }
    struct stat info;
    int result = kReadInOrder;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const size_t pieceBytes =
            loaderBlockBytes < kThreadPieceBytes ? loaderBlockBytes : kThreadPieceBytes;
        const int error =
            readInPieces(fd, static_cast<size_t>(info.st_size), pieceBytes, loaderThreads(), chain);
        result = error == 0 ? 1 : error == kReadInOrder ? kReadInOrder : 0;
        if (result == 0)
            databaseFailure(failure, "read", path, error);
    }
    ::close(fd);
    return result;
}

} // namespace

int readDatabaseLines(const TLineRunHandler& handler, size_t blockBytes, TFailure* failure,
                      const std::function<void(size_t)>& mapped) {
    const std::string path = dataFilePath(kDatabaseFileName);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No database yet: the database is empty, and the first save
        // creates the file.
        if (errno == ENOENT)
            return 1;
        return databaseFailure(failure, "open", path, errno);
    }
    int error;
    try {
        const size_t bytes = blockBytes ? blockBytes : loaderBlockBytes;
        error = loaderMapsFile ? mapLineBlocks(fd, bytes, handler, mapped) : kNotMapped;
        if (error == kNotMapped)
            error = readLineBlocks(fd, bytes, handler);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    ::close(fd);
    if (error != 0)
        return databaseFailure(failure, "read", path, error);
    return 1;
}

int readDatabase(TFailure* failure) {
    freeAllRecords();
    TChain chain;
    int result = readDatabaseInPieces(chain, failure);
    if (result == kReadInOrder) {
        freeAllRecords();
        chain = TChain();
        TParserThreads threads(loaderThreads());
        const TLineRunHandler parse = [&chain, &threads](const char* begin, const char* end) {
            chain.append(threads.parse(begin, end));
        };
        result = readDatabaseLines(parse, 0, failure);
    }
    if (!result) {
        // Nothing half-read stays: the caller must not save over the file.
        freeAllRecords();
        return 0;
    }
    // Every record is selected, as selectAll would leave it.
    recordList = chain.head;
    selectedRecordList = recordList;
    return 1;
}

bool rawLineMakesRecord(const char* start, size_t& length) {
    length = usedLength(start, length);
    return makesRecord(start, length);
}

void readRecordKeys(const char* start, size_t length, TRecordKeys& keys, int fields) {
    if (fields > kFields)
        fields = kFields;
    const char* end = start + length;
    const char* separators[kSeparatorRoom];
    const int found = findSeparators(start, end, fields, separators);
    // Field n runs to its separator; the one after the last separator runs
    // to the end of the line, and those after it are empty.
    auto field = [&](int n, const char*& b, const char*& e) {
        const int i = n - 1;
        b = i == 0 ? start : i <= found ? separators[i - 1] + 1 : end;
        e = i < found ? separators[i] : end;
        if (b > e)
            b = e;
    };
    auto text = [&](int n, size_t width, const char*& at, size_t& textLength) {
        const char* e;
        field(n, at, e);
        textLength = static_cast<size_t>(e - at);
        if (textLength > width - 1)
            textLength = width - 1;
    };
    const char *b, *e;
    field(kFieldBusinessType, b, e);
    keys.businessType = static_cast<int16_t>(rawNumber(b, e, INT16_MIN, INT16_MAX, -1));
    if (fields >= kFieldName)
        text(kFieldName, sizeof(rec::name), keys.name, keys.nameLength);
    if (fields >= kFieldCity)
        text(kFieldCity, sizeof(rec::city), keys.city, keys.cityLength);
    if (fields >= kFieldState) {
        field(kFieldState, b, e);
        keys.state = static_cast<int16_t>(rawNumber(b, e, -1, kNumStates - 1, -1));
    }
    if (fields >= kFieldMusicTypes) {
        field(kFieldMusicTypes, b, e);
        const long long music = rawNumber(b, e, -2147483648LL, 4294967295LL, 0);
        keys.musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
    }
}

void readRawRecord(const char* start, size_t length, rec* r) {
    parseScrambledLine(start, start + length, r);
    r->next = nullptr;
    r->nextSelected = nullptr;
}

unsigned parserThreads() {
    return loaderThreads();
}

namespace {

// The records are written in segments of this many, several segments built
// side by side on as many threads and written in order.
constexpr size_t kSegment = 8192;
constexpr size_t kSegmentBytes = kSegment * (kMaxLineLength + 2);

// Builds the scrambled lines of the segment that starts at r, each but the
// database's last followed by CR LF, at out; returns the end.
char* buildSegment(const rec* r, char* out) {
    for (size_t i = 0; i < kSegment && r; ++i, r = r->next) {
        out = buildLine<true>(r, out);
        if (r->next) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    return out;
}

// The first record after the segment that starts at r.
const rec* afterSegment(const rec* r) {
    for (size_t i = 0; i < kSegment && r; ++i)
        r = r->next;
    return r;
}

// A buffer of kSegmentBytes for each of the first count segments; false
// when memory runs out.
bool haveBuffers(std::vector<std::unique_ptr<char[]>>& buffers, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (!buffers[k])
            buffers[k].reset(new (std::nothrow) char[kSegmentBytes]);
        if (!buffers[k])
            return false;
    }
    return true;
}

// Builds the segments that start at starts side by side, each into its
// buffer, and gives their sizes.
void buildSegments(const std::vector<const rec*>& starts,
                   const std::vector<std::unique_ptr<char[]>>& buffers,
                   std::vector<size_t>& sizes) {
    auto build = [&](size_t k) {
        sizes[k] =
            static_cast<size_t>(buildSegment(starts[k], buffers[k].get()) - buffers[k].get());
    };
    std::vector<std::thread> workers;
    for (size_t k = 1; k < starts.size(); ++k)
        workers.emplace_back(build, k);
    build(0);
    for (auto& w : workers)
        w.join();
}

} // namespace

int writeDatabase(TFailure* failure) {
    TAtomicFile file(dataFilePath(kDatabaseFileName));
    if (!file.open(failure))
        return 0;
    const unsigned threads = loaderThreads();
    std::vector<std::unique_ptr<char[]>> buffers(threads);
    std::vector<size_t> sizes(threads);
    std::vector<const rec*> starts;
    for (const rec* next = recordList; next;) {
        starts.clear();
        for (; next && starts.size() < threads; next = afterSegment(next))
            starts.push_back(next);
        if (!haveBuffers(buffers, starts.size()))
            return fail(failure, systemFailure("write", file.target(), ENOMEM));
        buildSegments(starts, buffers, sizes);
        for (size_t k = 0; k < starts.size(); ++k) {
            if (!file.write(buffers[k].get(), sizes[k], failure))
                return 0;
        }
    }
    return file.commit(failure);
}

int switchRegionScheme(int16_t scheme, TFailure* failure) {
    regionsToUse = scheme;
    if (!readRegions(failure) || !readStates(failure))
        return 0;
    for (rec* r = recordList; r; r = r->next)
        r->region = regionOfState(r->state);
    return 1;
}
