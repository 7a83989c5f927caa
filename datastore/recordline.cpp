// The record line of the database file: its fields parsed from plain or
// scrambled text, and built back into a line.
#include "datastore/recordline.h"

#include "datastore/database.h"
#include "datastore/linesource.h"
#include "datastore/referencetables.h"

#include <climits>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

#ifdef __SSE2__

// A line of the usual form is found in blocks of 64 bytes, up to this many:
// the longest kept line ends in them.
constexpr int kScanBlocks = (kMaxLineLength + 1 + 63) / 64;

// Bytes of the run that must follow a block for it to be scanned: the
// block itself, and what the parse of a line ending in it reads past its
// line feed (up to 32 bytes of the field that ends there).
constexpr ptrdiff_t kScanRoom = 128;

// The bits set in a 64-bit mask.
int bitsSet64(uint64_t bits) {
    bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

// One bit for each of the 64 bytes of a block that equals c.
uint64_t blockMask(const __m128i (&v)[4], __m128i c) {
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        mask |=
            static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], c))))
            << (16 * k);
    }
    return mask;
}

// Scans a line from s for the usual form: notes the offsets of its first
// fifteen separators and returns its line feed, or nullptr when the line
// has another form (or stands too near the end of the run).
const char* scanUsualLine(const char* s, const char* end, uint16_t* separators) {
    const __m128i separator = _mm_set1_epi8(TScrambled::kSeparator);
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_set1_epi8(static_cast<char>(scrambleOffset));
    // Room for the separators of a whole block past those already found.
    uint16_t found[kFields + 64];
    int count = 0;
    const char* q = s;
    for (int block = 0; block < kScanBlocks; ++block, q += 64) {
        if (end - q < kScanRoom)
            return nullptr;
        __m128i v[4];
        for (ptrdiff_t k = 0; k < 4; ++k)
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
        const uint64_t feeds = blockMask(v, lineFeed);
        // The bytes of the line in this block: those before its line feed.
        const uint64_t inLine = feeds ? (feeds & (0 - feeds)) - 1 : ~uint64_t(0);
        if (blockMask(v, zero) & inLine)
            return nullptr;
        if (count < kFields) {
            uint64_t bits = blockMask(v, separator) & inLine;
            const int n = bitsSet64(bits);
            const auto offset = static_cast<uint16_t>(q - s);
            // Eight places are written whatever the count, so that the
            // count decides no branch on most lines.
            uint16_t* out = found + count;
            for (int k = 0; k < 8; ++k) {
                out[k] =
                    static_cast<uint16_t>(offset + __builtin_ctzll(bits | (uint64_t(1) << 63)));
                bits &= bits - 1;
            }
            for (int k = 8; k < n; ++k) {
                out[k] = static_cast<uint16_t>(offset + __builtin_ctzll(bits));
                bits &= bits - 1;
            }
            count += n;
        }
        if (feeds) {
            const char* lineEnd = q + __builtin_ctzll(feeds);
            if (count < kFields || lineEnd - s > kMaxLineLength)
                return nullptr;
            std::memcpy(separators, found, sizeof(uint16_t) * kFields);
            return lineEnd;
        }
    }
    return nullptr;
}

// Decodes a text field of a line of the usual form, [begin, end), cut to
// Width - 1 characters, into field, sixteen bytes at a time without a
// branch on its length up to 32: the bytes written past the field's NUL
// (up to 63 on from its start) fall on the fields after it in the record,
// which are written afterwards.
template <size_t Width> void decodeUsualText(const char* begin, const char* end, char* field) {
    size_t n = static_cast<size_t>(end - begin);
    if (n > Width - 1)
        n = Width - 1;
    const __m128i scramble = _mm_set1_epi8(static_cast<char>(scrambleOffset));
    auto copy = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field + at), _mm_sub_epi8(v, scramble));
    };
    copy(0);
    if constexpr (Width > 17)
        copy(16);
    if constexpr (Width > 33) {
        for (size_t at = 32; at < n; at += 16)
            copy(at);
    }
    field[n] = '\0';
}

// A number field of a line of the usual form, read as rawNumber reads it:
// up to eight digits, perhaps after a minus, at once, anything else by
// rawNumber.
long long usualNumber(const char* begin, const char* end, long long low, long long high,
                      long long fallback) {
    const size_t n = static_cast<size_t>(end - begin);
    if (n - 1 >= 8)
        return rawNumber(begin, end, low, high, fallback);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const __m128i digit = _mm_sub_epi8(
        v, _mm_set1_epi8(static_cast<char>(static_cast<unsigned char>(scrambleOffset + '0'))));
    const unsigned isDigit = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_subs_epu8(digit, _mm_set1_epi8(9)), _mm_setzero_si128())));
    const unsigned all = (1u << n) - 1;
    auto x = static_cast<uint64_t>(_mm_cvtsi128_si64(digit));
    size_t digits = n;
    bool negative = false;
    if ((isDigit & all) != all) {
        constexpr auto kMinus = static_cast<unsigned char>('-' - '0');
        if (n < 2 || (isDigit & all) != (all & ~1u) || (x & 0xFF) != kMinus)
            return rawNumber(begin, end, low, high, fallback);
        negative = true;
        x >>= 8;
        digits = n - 1;
    }
    // The digits to the top of the word, the first one lowest: eight
    // digits with leading zeros, summed in pairs, fours and eights.
    x <<= 8 * (8 - digits);
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((x >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    const long long value = static_cast<long long>(static_cast<uint32_t>(x));
    const long long signedValue = negative ? -value : value;
    return (signedValue < low || signedValue > high) ? fallback : signedValue;
}

// The widest write of decodeUsualText, from the start of the last text field.
static_assert(offsetof(rec, contact) + 64 <= sizeof(rec),
              "the last text's writes stay in the record");

// Parses a line of the usual form into r as parseScrambledLine does.
void parseUsualLine(const TScannedLine& line, rec* r) {
    const char* const s = line.start;
    const uint16_t* const sep = line.separators;
    auto begin = [&](int i) { return i == 0 ? s : s + sep[i - 1] + 1; };
    auto end = [&](int i) { return s + sep[i]; };
    decodeUsualText<sizeof r->name>(begin(1), end(1), r->name);
    decodeUsualText<sizeof r->address1>(begin(2), end(2), r->address1);
    decodeUsualText<sizeof r->address2>(begin(3), end(3), r->address2);
    decodeUsualText<sizeof r->city>(begin(4), end(4), r->city);
    decodeUsualText<sizeof r->zip>(begin(6), end(6), r->zip);
    decodeUsualText<sizeof r->phoneArea>(begin(7), end(7), r->phoneArea);
    decodeUsualText<sizeof r->phonePrefix>(begin(8), end(8), r->phonePrefix);
    decodeUsualText<sizeof r->phoneNumber>(begin(9), end(9), r->phoneNumber);
    decodeUsualText<sizeof r->faxArea>(begin(10), end(10), r->faxArea);
    decodeUsualText<sizeof r->faxPrefix>(begin(11), end(11), r->faxPrefix);
    decodeUsualText<sizeof r->faxNumber>(begin(12), end(12), r->faxNumber);
    decodeUsualText<sizeof r->contact>(begin(13), end(13), r->contact);
    r->businessType = static_cast<int16_t>(usualNumber(begin(0), end(0), INT16_MIN, INT16_MAX, -1));
    r->state = static_cast<int16_t>(usualNumber(begin(5), end(5), -1, kNumStates - 1, -1));
    r->region = regionOfState(r->state);
    const long long music = usualNumber(begin(14), end(14), -2147483648LL, 4294967295LL, 0);
    r->musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
}

#endif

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

// Whether a raw line of used length makes a record. Empty lines are
// skipped; so is a line whose first character unscrambles to a zero byte,
// which ends it at once.
bool rawLineHasRecord(const char* start, size_t length) {
    return length > 0 && static_cast<unsigned char>(start[0]) != scrambleOffset;
}

size_t keptRawLength(const char* line, size_t length) {
    return usedLength(line, length);
}

void parseRawLine(const char* start, const char* end, rec* r) {
    parseScrambledLine(start, end, r);
}

const char* scanLines(const char* p, const char* stop, const char* end,
                      std::vector<TScannedLine>& lines) {
    while (p < stop) {
        TScannedLine line;
        line.start = p;
        line.length = 0;
        line.usual = false;
#ifdef __SSE2__
        if (const char* lineFeed = scanUsualLine(p, end, line.separators)) {
            line.usual = true;
            lines.push_back(line);
            p = lineFeed + 1;
            continue;
        }
#endif
        const char* next = lineCut(p, end);
        const char* lineEnd = next > p && next[-1] == '\n' ? next - 1 : next;
        const size_t length = keptRawLength(p, static_cast<size_t>(lineEnd - p));
        if (rawLineHasRecord(p, length)) {
            line.length = static_cast<uint16_t>(length);
            lines.push_back(line);
        }
        p = next;
    }
    return p;
}

void parseScannedLine(const TScannedLine& line, rec* r) {
#ifdef __SSE2__
    if (line.usual) {
        parseUsualLine(line, r);
        return;
    }
#endif
    parseScrambledLine(line.start, line.start + line.length, r);
}

char* buildRawLine(const rec* r, char* out) {
    return buildLine<true>(r, out);
}

bool rawLineMakesRecord(const char* start, size_t& length) {
    length = usedLength(start, length);
    return rawLineHasRecord(start, length);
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
