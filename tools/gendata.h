// The sample-data generator behind gendata, a library for the tool, the
// tests and the benchmarks: fictional businesses made deterministically from
// a seed, for the shipped sample database and for databases of any size.
//
// Everything invented here is fictional: names are drawn from word lists,
// every phone and fax number uses the exchange 555 with a line number from
// 0100 to 0199.
#pragma once

#include <cstdint>

namespace gendata {

inline constexpr uint64_t kDefaultSeed = 1994;
inline constexpr long kDefaultCount = 2000;
inline constexpr int kMusicTypeBits = 17;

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
