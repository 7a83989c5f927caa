// The sample-data generator behind gendata, a library for the tool, the
// tests and the benchmarks: fictional businesses made deterministically from
// a seed, for the shipped sample database and for databases of any size.
//
// Everything invented here is fictional: names are drawn from word lists,
// every phone and fax number uses the exchange 555 with a line number from
// 0100 to 0199.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gendata {

inline constexpr uint64_t kDefaultSeed = 1994;
inline constexpr long kDefaultCount = 2000;
inline constexpr int kMusicTypeBits = 17;

// splitmix64: tiny, fast and the same on every platform, unlike the
// standard distributions, whose results differ between libraries.
class TRandom {
  public:
    explicit TRandom(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1.
    uint32_t below(uint32_t n) {
        return static_cast<uint32_t>(((next() >> 32) * static_cast<uint64_t>(n)) >> 32);
    }
    bool percent(uint32_t p) { return below(1000) < p * 10; }
    bool permille(uint32_t p) { return below(1000) < p; }
    template <class T, size_t N> const T& pick(const T (&items)[N]) {
        return items[below(static_cast<uint32_t>(N))];
    }

  private:
    uint64_t state_;
};

// Bits of the music types (fixed by the file formats).
enum : uint32_t {
    kPop = 1u << 0,
    kAltRock = 1u << 1,
    kHardRock = 1u << 2,
    kPunk = 1u << 3,
    kFolk = 1u << 4,
    kCountry = 1u << 5,
    kBlues = 1u << 6,
    kJazz = 1u << 7,
    kWorld = 1u << 8,
    kReggae = 1u << 9,
    kSka = 1u << 10,
    kFunk = 1u << 11,
    kRnB = 1u << 12,
    kRap = 1u << 13,
    kTechno = 1u << 14,
    kClassicRock = 1u << 15,
    kUnknown = 1u << 16,
};

// The order in which the editor keeps the records by name: letters without
// regard to case after digits, digits after everything else, and bytes
// from 0x80 up below all others (they compare as signed characters).
// Returns -1, 0 or 1.
int compareNames(const char* a, const char* b);

// Replaces recordList with count generated records in the editor's name
// order (records of the same name keep the order in which they were made).
// The business types and states tables must be loaded.
void generateDatabase(uint64_t seed, long count);

} // namespace gendata
