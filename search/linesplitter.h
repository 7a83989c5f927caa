// The lines of a run of the database file one after another, for the
// streaming search, which looks at most lines only long enough to reject
// them: finding where each ends is most of its work.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Splits [begin, end) at its line feeds, which it finds sixty-four bytes
// at a time where the processor allows: one look at each sixty-four
// bytes, however many lines end in them.
class TLineSplitter {
  public:
    TLineSplitter(const char* begin, const char* end) : p_(begin), end_(end), chunk_(begin) {
        if (begin < end)
            load();
    }

    // The next line, without its line feed (the last may have none);
    // false once every line has been given.
    bool next(const char*& line, size_t& length) {
        if (p_ >= end_)
            return false;
        while (bits_ == 0) {
            chunk_ += kChunk;
            if (chunk_ >= end_) {
                line = p_;
                length = static_cast<size_t>(end_ - p_);
                p_ = end_;
                return true;
            }
            load();
        }
        const char* feed = chunk_ + __builtin_ctzll(bits_);
        bits_ &= bits_ - 1;
        line = p_;
        length = static_cast<size_t>(feed - p_);
        p_ = feed + 1;
        return true;
    }

  private:
    static constexpr ptrdiff_t kChunk = 64;

    // The line feeds of the bytes at chunk_ (at most sixty-four, none
    // past end_) as bits.
    void load() {
        bits_ = 0;
#ifdef __SSE2__
        if (end_ - chunk_ >= kChunk) {
            const __m128i feed = _mm_set1_epi8('\n');
            for (int k = 0; k < 4; ++k) {
                const __m128i v =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk_ + ptrdiff_t{16} * k));
                const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
                bits_ |= static_cast<uint64_t>(bits) << (16 * k);
            }
            return;
        }
#endif
        const ptrdiff_t n = end_ - chunk_ < kChunk ? end_ - chunk_ : kChunk;
        for (ptrdiff_t i = 0; i < n; ++i) {
            if (chunk_[i] == '\n')
                bits_ |= uint64_t(1) << i;
        }
    }

    const char* p_; // where the next line begins
    const char* const end_;
    const char* chunk_;
    uint64_t bits_ = 0; // the line feeds of chunk_ not passed yet
};
