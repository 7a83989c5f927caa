// Texts of record fields read as whole 64-bit words, and their hash: the
// counts of the city and name panels compare and hash a field this way,
// without a branch on its characters.
#pragma once

#include "datastore/record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fieldwords {

constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kWordMix = 0xFF51AFD7ED558CCDULL;
constexpr uint64_t kTailMix = 0xC4CEB9FE1A85EC53ULL;

inline uint64_t mixWord(uint64_t h, uint64_t w) {
    h = (h ^ w) * kWordMix;
    return h ^ (h >> 32);
}

inline uint32_t mixTail(uint64_t h, uint64_t tail) {
    h = (h ^ tail) * kTailMix;
    h ^= h >> 29;
    return static_cast<uint32_t>(h);
}

// A hash of a short text, eight bytes at a time.
inline uint32_t hashText(const char* text, size_t length) {
    uint64_t h = kSeed ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        h = mixWord(h, w);
    }
    uint64_t tail = 0;
    for (size_t k = 0; i < length; ++i, ++k)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * k);
    return mixTail(h, tail);
}

// A field read as whole words: the characters up to its end or its first
// NUL, and zeros after them, so that two fields are equal exactly when
// their words are. Fields up to this many words are read so.
constexpr size_t kMostWords = 8;

// The hash of a field's words, every one of them, zeros included.
inline uint32_t hashWords(const uint64_t* w, size_t words, size_t length) {
    uint64_t h = kSeed ^ length;
#pragma GCC unroll 8
    for (size_t k = 0; k < words; ++k)
        h = mixWord(h, w[k]);
    return mixTail(h, 0);
}

// hashWords of a text as a field of width characters holds it.
inline uint32_t hashFieldText(std::string_view text, size_t width) {
    uint64_t w[kMostWords] = {};
    std::memcpy(w, text.data(), text.size());
    return hashWords(w, (width + 7) / 8, text.size());
}

// The words of a field, and one more of zeros when W is odd: the words
// are read, copied and compared sixteen bytes at a time.
template <size_t W> struct alignas(16) TWords {
    uint64_t w[(W + 1) / 2 * 2];
    size_t length;
};

// Reads a field of W words without a branch on its characters: a walk
// over a million records meets texts of every length.
template <size_t W> class TFieldReader {
  public:
    TFieldReader(size_t field, size_t width)
        : width_(width),
          // A field whose last word would reach past the record is copied
          // out first.
          direct_(field + W * 8 <= sizeof(rec)) {}

    void read(const char* text, TWords<W>& out) const {
        if (direct_) {
            readWords(text, out);
            return;
        }
        char copy[W * 8] = {};
        std::memcpy(copy, text, width_);
        readWords(copy, out);
    }

    static bool same(const TWords<W>& a, const TWords<W>& b) {
#ifdef __SSE2__
        __m128i differ = _mm_cvtsi64_si128(static_cast<long long>(a.length ^ b.length));
        for (size_t k = 0; k < (W + 1) / 2; ++k) {
            differ = _mm_or_si128(
                differ,
                _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(a.w + 2 * k)),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(b.w + 2 * k))));
        }
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
        uint64_t differ = a.length ^ b.length;
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k)
            differ |= a.w[k] ^ b.w[k];
        return differ == 0;
#endif
    }

    static uint32_t hash(const TWords<W>& t) {
        return hashWords(t.w, W, t.length);
    }

    // The first character at which two different fields differ.
    static size_t firstDifference(const TWords<W>& a, const TWords<W>& b) {
        for (size_t k = 0; k < W; ++k) {
            const uint64_t differ = a.w[k] ^ b.w[k];
            if (differ)
                return 8 * k + static_cast<size_t>(__builtin_ctzll(differ)) / 8;
        }
        return std::min(a.length, b.length);
    }

  private:
#ifdef __SSE2__
    // Sixteen bytes at a time: the first NUL found among them all at once,
    // and the bytes from it (or from the field's end) on cleared by one
    // comparison with their places.
    void readWords(const char* text, TWords<W>& out) const {
        constexpr size_t kWhole = W / 2; // chunks of sixteen bytes
        __m128i v[kWhole + 1];
        uint64_t zeros = 0;
        for (size_t k = 0; k < kWhole; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * k));
            zeros |= static_cast<uint64_t>(static_cast<unsigned>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(v[k], _mm_setzero_si128()))))
                     << (16 * k);
        }
        if constexpr (W % 2 != 0) {
            v[kWhole] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + 16 * kWhole));
            zeros |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(
                                               _mm_cmpeq_epi8(v[kWhole], _mm_setzero_si128()))) &
                                           0xFFu)
                     << (16 * kWhole);
        }
        const size_t at = zeros ? static_cast<size_t>(__builtin_ctzll(zeros)) : width_;
        const size_t length = std::min(width_, at);
        const __m128i kept = _mm_set1_epi8(static_cast<char>(length));
        const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        for (size_t k = 0; k < (W + 1) / 2; ++k) {
            const __m128i place = _mm_add_epi8(places, _mm_set1_epi8(static_cast<char>(16 * k)));
            _mm_store_si128(reinterpret_cast<__m128i*>(out.w + 2 * k),
                            _mm_and_si128(v[k], _mm_cmpgt_epi8(kept, place)));
        }
        out.length = length;
    }
#else
    void readWords(const char* text, TWords<W>& out) const {
        size_t length = width_;
        uint64_t alive = ~uint64_t(0); // all ones until the first NUL
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k) {
            uint64_t w;
            std::memcpy(&w, text + 8 * k, 8);
            if (k + 1 == W)
                w &= ~uint64_t(0) >> (8 * (8 * W - width_));
            // The high bit of the first zero byte, exact even where the
            // bytes after it give false ones.
            const uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
            const uint64_t first = zero & (0 - zero);
            w &= ((first >> 7) - 1) & alive;
            const size_t at =
                first ? 8 * k + static_cast<size_t>(__builtin_ctzll(first)) / 8 : width_;
            length = std::min(length, at);
            alive = first ? 0 : alive;
            out.w[k] = w;
        }
        if constexpr (W % 2 != 0)
            out.w[W] = 0;
        out.length = length;
    }
#endif

    size_t width_;
    bool direct_;
};

} // namespace fieldwords
