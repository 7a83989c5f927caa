// The first stages of a search on the raw lines of the database file.
#include "search/linefilter.h"

#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/recordline.h"
#include "datastore/referencetables.h"
#include "search/searchparameters.h"

#include <climits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char kSeparator = TLineFilter::kScrambledSeparator;
// The byte that unscrambles to a zero byte, which ends the line.
constexpr char kLineEnd = static_cast<char>(scrambleOffset);

char decode(char c) {
    return static_cast<char>(static_cast<unsigned char>(c) - scrambleOffset);
}

// A number field [begin, end) as the loader reads it: at most its first 23
// characters, blanks and a sign before the digits, stopping at the first
// character that is not a digit; no digit, or a value outside [low,
// high], gives fallback.
long long numberOf(const char* begin, const char* end, long long low, long long high,
                   long long fallback) {
    // Most fields are a few digits, perhaps after a minus: read at once.
    const size_t length = static_cast<size_t>(end - begin);
    if (length > 0 && length <= 9) {
        const char* p = begin;
        const bool negative = length > 1 && decode(*p) == '-';
        p += negative;
        long long v = 0;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(decode(*p) - '0');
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
    const size_t n = length < sizeof buffer - 1 ? length : sizeof buffer - 1;
    for (size_t i = 0; i < n; ++i)
        buffer[i] = decode(begin[i]);
    long long v;
    if (!parseDecimal(buffer, buffer + n, LLONG_MIN, LLONG_MAX, v))
        return fallback;
    return (v < low || v > high) ? fallback : v;
}

// The fields of a raw line one after another, as the loader finds them: a
// field runs to the next separator, a byte that unscrambles to zero ends
// the line there, and the fields past the end of the line are empty. The
// separators are found thirty-two bytes at a time where the processor
// allows, each thirty-two looked at once however many fields they hold,
// and no further than the fields asked for.
class TFieldCursor {
  public:
    TFieldCursor(const char* line, size_t length, const char* limit)
        : p_(line), end_(line + length), limit_(limit), chunk_(line) {
        load();
    }

    // The next field, [begin, end).
    void next(const char*& begin, const char*& end) {
        begin = p_;
        const char* stop = findStop();
        end = stop;
        if (stop == end_) {
            p_ = end_;
        } else if (*stop == kSeparator) {
            p_ = stop + 1;
            bits_ &= bits_ - 1;
        } else {
            end_ = stop;
            p_ = stop;
        }
    }

    void skip(int fields) {
        const char* begin;
        const char* end;
        for (; fields > 0; --fields)
            next(begin, end);
    }

  private:
    // The first separator or line end at or after p_, or end_.
    const char* findStop() {
        while (bits_ == 0) {
            chunk_ += kChunk;
            if (chunk_ >= end_)
                return end_;
            load();
        }
        const char* stop = chunk_ + __builtin_ctz(bits_);
        return stop < end_ ? stop : end_;
    }

    // The separators and line ends among the kChunk bytes at chunk_, as
    // bits; those past the end of the line may be among them.
    void load() {
#ifdef __SSE2__
        if (limit_ - chunk_ >= kChunk) {
            const __m128i separator = _mm_set1_epi8(kSeparator);
            const __m128i lineEnd = _mm_set1_epi8(kLineEnd);
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk_));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk_ + 16));
            const auto lowStops = static_cast<uint32_t>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(low, separator), _mm_cmpeq_epi8(low, lineEnd))));
            const auto highStops = static_cast<uint32_t>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(high, separator), _mm_cmpeq_epi8(high, lineEnd))));
            bits_ = lowStops | highStops << 16;
            return;
        }
#endif
        bits_ = 0;
        const long n = end_ - chunk_ < kChunk ? static_cast<long>(end_ - chunk_) : kChunk;
        for (long i = 0; i < n; ++i) {
            if (chunk_[i] == kSeparator || chunk_[i] == kLineEnd)
                bits_ |= uint32_t(1) << i;
        }
    }

    // The bytes looked at at once: most fields that a search tests begin
    // in the first two chunks of their line.
    static constexpr long kChunk = 32;

    const char* p_;   // where the next field begins
    const char* end_; // of the line
    const char* const limit_;
    const char* chunk_;
    uint32_t bits_ = 0; // the stops of chunk_ not passed yet
};

// A text field cut to the width of its field in the record.
size_t cutLength(const char* begin, const char* end, size_t width) {
    const auto length = static_cast<size_t>(end - begin);
    return length < width - 1 ? length : width - 1;
}

} // namespace

TLineFilter::TLineFilter() {
    const TSearchParameters& sp = searchParameters;
    const int16_t flags = sp.searchFlags;
    if (flags & kStageTypes) {
        tested_ |= kPassType;
        // Room for every type that shortType reads.
        types_.assign(kMaxBusinessTypes > 100 ? kMaxBusinessTypes : 100, 0);
        for (int t = 0; t < kMaxBusinessTypes; ++t)
            types_[static_cast<size_t>(t)] = static_cast<char>(sp.typeSelected[t] != 0);
    }
    if (flags & kStageMusic) {
        tested_ |= kPassMusic;
        music_ = sp.musicTypes;
    }
    // Of the location stages only the first in force runs.
    if (flags & kStageName) {
        location_ = kName;
        texts_.assign(sp.nameList, sizeof(rec::name));
    } else if (flags & kStageCity) {
        location_ = kCity;
        texts_.assign(sp.cityList, sizeof(rec::city));
    } else if (flags & (kStageState | kStageRegion)) {
        location_ = kState;
        states_.resize(kNumStates);
        for (int16_t s = 0; s < kNumStates; ++s) {
            if (flags & kStageState) {
                states_[static_cast<size_t>(s)] = static_cast<char>(sp.stateSelected[s] != 0);
            } else {
                const int16_t region = regionOfState(s);
                states_[static_cast<size_t>(s)] = static_cast<char>(
                    region >= 0 && region < kMaxRegions && sp.regionSelected[region] != 0);
            }
        }
    }
    if (location_ != kNone)
        tested_ |= kPassLocation;
}

template <bool Stop>
unsigned TLineFilter::test(const char* line, size_t length, const char* limit,
                           unsigned stages) const {
    TFieldCursor fields(line, length, limit);
    const char* begin;
    const char* end;
    unsigned result = 0;
    int next = 1; // the number of the field that the cursor is at
    if (stages & kPassType) {
        fields.next(begin, end);
        next = 2;
        const auto type = static_cast<int16_t>(numberOf(begin, end, INT16_MIN, INT16_MAX, -1));
        if (type >= 0 && static_cast<size_t>(type) < types_.size() &&
            types_[static_cast<size_t>(type)]) {
            result |= kPassType;
        } else if (Stop) {
            return 0;
        }
    }
    if (stages & kPassLocation) {
        bool passes = false;
        if (location_ == kState) {
            fields.skip(kFieldState - next);
            fields.next(begin, end);
            next = kFieldState + 1;
            const auto state = static_cast<int16_t>(numberOf(begin, end, -1, kNumStates - 1, -1));
            passes = state >= 0 && states_[static_cast<size_t>(state)];
        } else {
            const bool name = location_ == kName;
            const int field = name ? kFieldName : kFieldCity;
            fields.skip(field - next);
            fields.next(begin, end);
            next = field + 1;
            const size_t width = name ? sizeof(rec::name) : sizeof(rec::city);
            passes = texts_.contains(begin, cutLength(begin, end, width), limit);
        }
        if (passes) {
            result |= kPassLocation;
        } else if (Stop) {
            return 0;
        }
    }
    if (stages & kPassMusic) {
        fields.skip(kFieldMusicTypes - next);
        fields.next(begin, end);
        const long long music = numberOf(begin, end, -2147483648LL, 4294967295LL, 0);
        if ((static_cast<int32_t>(static_cast<uint32_t>(music)) & music_) != 0)
            result |= kPassMusic;
    }
    return result;
}

unsigned TLineFilter::passes(const char* line, size_t length, const char* limit) const {
    return (kPassAll & ~tested_) | test<false>(line, length, limit, tested_);
}

template unsigned TLineFilter::test<true>(const char*, size_t, const char*, unsigned) const;
