// The finder of likely duplicates. The walk of the list cuts it into
// chunks, and the threads read each chunk as soon as it is walked: every
// record's phone, fax and address key go to parts of the keys by their
// value; a record with a place (city and state) has its name folded once,
// and the name's keys, packed counts of its characters and its ends go to
// a part of the places. Then each part runs on its own: a part of the
// places links equal names and equal word sets and compares similar names
// place by place, filtering pairs by their counts and folding the names of
// the few that pass again; a part of the keys links equal phones (and a
// fax equal to a phone) and equal addresses. The links of all parts meet
// in one union-find over the linked records alone. No key is compared but
// with those of its own part.
#include "datastore/duplicatefinder.h"

#include "base/parallel.h"
#include "datastore/recordlist.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// --- Characters ----------------------------------------------------------

// The capital of a letter of the Windows character set; other characters
// as they are.
constexpr unsigned char capitalOf(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
        return static_cast<unsigned char>(c - 0x10);
    case 0xFF: // y diaeresis
        return 0x9F;
    default:
        return c;
    }
}

constexpr bool isLetterOrDigit(unsigned char c) {
    c = capitalOf(c);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c >= 0xC0 && c <= 0xDF && c != 0xD7)
        return true;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}

constexpr bool isApostrophe(unsigned char c) {
    return c == '\'' || c == 0x92;
}

// Every character looked up once: its capital, and the capital of a letter
// or digit (0 for any other character, which folding leaves out).
struct TCharTables {
    std::array<unsigned char, 256> capital{};
    std::array<unsigned char, 256> kept{};
    constexpr TCharTables() {
        for (unsigned c = 0; c < 256; ++c) {
            const auto u = static_cast<unsigned char>(c);
            capital[c] = capitalOf(u);
            kept[c] = isLetterOrDigit(u) ? capitalOf(u) : 0;
        }
    }
};
constexpr TCharTables kChars;

// Folds the letters and digits of a text of at most size bytes (it may end
// sooner at a 0) into out, in capitals; returns how many were written.
size_t foldLettersInto(const char* text, size_t size, char* out) {
    size_t n = 0;
    for (size_t k = 0; k < size && text[k]; ++k) {
        if (const unsigned char c = kChars.kept[static_cast<unsigned char>(text[k])])
            out[n++] = static_cast<char>(c);
    }
    return n;
}

// The compared part of a ZIP code of at most size bytes, into out (of size
// bytes); returns its length.
size_t zipKeyInto(const char* zip, size_t size, char* out) {
    // A 0 is no digit, so a shorter code fails the test of five.
    if (size >= 5 && std::all_of(zip, zip + 5, [](char c) { return c >= '0' && c <= '9'; })) {
        std::memcpy(out, zip, 5);
        return 5;
    }
    return foldLettersInto(zip, size, out);
}

// --- Keys ----------------------------------------------------------------

// Eight bytes as a number, the first in the lowest byte.
uint64_t load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

uint64_t finish(uint64_t h) {
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
    return h ? h : 1;
}

// Where the finder hashes a text, eight more bytes after it may be read
// (and are left out of the hash): its buffers are made so much longer.
constexpr size_t kHashSlack = 8;

// A 64-bit hash of n bytes at p, eight at a time; never 0, which marks "no
// key". Keys of several parts hash the last with the hash of the others as
// the seed.
uint64_t hashBytes(const char* p, size_t n, uint64_t seed = 0x9E3779B97F4A7C15ULL) {
    uint64_t h = seed ^ (n * 0xFF51AFD7ED558CCDULL);
    for (; n > 8; n -= 8, p += 8) {
        h = (h ^ load64(p)) * 0x9FB21C651E98DF25ULL;
        h ^= h >> 29;
    }
    const uint64_t mask = n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
    return finish((h ^ (load64(p) & mask)) * 0xC4CEB9FE1A85EC53ULL);
}

uint64_t hashBytes(std::string_view text, uint64_t seed = 0x9E3779B97F4A7C15ULL) {
    return hashBytes(text.data(), text.size(), seed);
}

// --- Names ---------------------------------------------------------------

// The words of a business name, folded into buffers kept from one name to
// the next, so that folding a record's name allocates nothing. The kept
// words stand side by side in one text, which is therefore the folded name.
class TNameFolder {
  public:
    // Folds the name, of at most limit characters (it may end sooner at a
    // 0).
    void fold(const char* name, size_t limit);
    // The kept words joined, without blanks.
    std::string_view folded() const { return folded_; }
    size_t wordCount() const { return last_ - first_; }
    // The kept words sorted and joined by blanks.
    std::string_view sortedWords();
    // A key of the kept words as a set (each as many times as it comes),
    // from a seed: names of the same words in any order have the same.
    uint64_t wordSetKey(uint64_t seed) const;

  private:
    struct TSpan {
        uint32_t begin;
        uint32_t length;
        bool afterComma;
    };
    std::string_view word(size_t k) const {
        return std::string_view(text_.data() + words_[k].begin, words_[k].length);
    }
    std::vector<char> text_; // never shrinks; "&" takes three letters, and hashes read on
    std::vector<TSpan> words_;
    std::vector<std::string_view> sorted_;
    std::string joined_;
    size_t first_ = 0;
    size_t last_ = 0;
    std::string_view folded_;
};

void TNameFolder::fold(const char* name, size_t limit) {
    if (text_.size() < limit * 3 + kHashSlack)
        text_.resize(limit * 3 + kHashSlack);
    char* const text = text_.data();
    words_.clear();
    uint32_t size = 0;
    uint32_t start = 0;
    bool comma = false;
    auto flush = [&] {
        if (size > start) {
            words_.push_back({start, size - start, comma});
            comma = false;
        }
        start = size;
    };
    for (size_t k = 0; k < limit && name[k]; ++k) {
        const auto c = static_cast<unsigned char>(name[k]);
        if (const unsigned char capital = kChars.kept[c]) {
            text[size++] = static_cast<char>(capital);
        } else if (!isApostrophe(c)) {
            flush();
            if (c == ',')
                comma = true;
            if (c == '&') {
                std::memcpy(text + size, "AND", 3);
                size += 3;
                words_.push_back({start, 3, comma});
                comma = false;
                start = size;
            }
        }
    }
    flush();
    // The company suffix and a trailing ", The" go first, then a leading
    // "The"; a name of one word keeps it.
    first_ = 0;
    last_ = words_.size();
    bool changed = true;
    while (changed && last_ > 1) {
        const std::string_view back = word(last_ - 1);
        changed = back == "INC" || back == "LLC" || back == "LTD" || back == "CO" ||
                  (back == "THE" && words_[last_ - 1].afterComma);
        if (changed)
            --last_;
    }
    if (last_ > 1 && word(0) == "THE")
        first_ = 1;
    if (last_ == first_) {
        folded_ = {};
        return;
    }
    const uint32_t begin = words_[first_].begin;
    folded_ =
        std::string_view(text + begin, words_[last_ - 1].begin + words_[last_ - 1].length - begin);
}

std::string_view TNameFolder::sortedWords() {
    sorted_.clear();
    for (size_t k = first_; k < last_; ++k)
        sorted_.push_back(word(k));
    std::sort(sorted_.begin(), sorted_.end());
    joined_.clear();
    for (std::string_view w : sorted_) {
        if (!joined_.empty())
            joined_ += ' ';
        joined_ += w;
    }
    return joined_;
}

uint64_t TNameFolder::wordSetKey(uint64_t seed) const {
    // A sum does not depend on the order of its terms, and the hashes of
    // words are spread so that two sets of words meet in a sum no more
    // often than two hashes meet.
    uint64_t sum = 0;
    for (size_t k = first_; k < last_; ++k) {
        const TSpan& w = words_[k];
        if (w.length <= 8) {
            // Most words fit one load: a multiplication and a shift spread
            // them well enough for a sum.
            const uint64_t mask =
                w.length == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * w.length)) - 1;
            uint64_t h = (load64(text_.data() + w.begin) & mask) * 0x9FB21C651E98DF25ULL;
            sum += h ^ (h >> 29);
        } else {
            sum += hashBytes(word(k), 0x5EED);
        }
    }
    return finish((sum ^ seed) * 0x9FB21C651E98DF25ULL);
}

// The key of a complete number (all three parts present), else 0.
uint64_t phoneKey(const char* area, const char* prefix, const char* number) {
    if (!area[0] || !prefix[0] || !number[0])
        return 0;
    char text[16 + kHashSlack]{};
    size_t n = 0;
    for (const char* part : {area, prefix, number}) {
        for (const char* c = part; *c && n + 1 < sizeof text; ++c)
            text[n++] = *c;
        text[n++] = '-';
    }
    return hashBytes(text, n);
}

// The city without surrounding blanks, in capitals, with the state; 0
// without a city.
uint64_t placeKey(const rec* r) {
    char text[sizeof r->city + kHashSlack]{};
    size_t begin = sizeof r->city;
    size_t end = 0;
    for (size_t k = 0; k < sizeof r->city && r->city[k]; ++k) {
        const auto c = static_cast<unsigned char>(r->city[k]);
        text[k] = static_cast<char>(kChars.capital[c]);
        if (c != ' ') {
            begin = std::min(begin, k);
            end = k + 1;
        }
    }
    if (end == 0)
        return 0;
    return hashBytes(text + begin, end - begin, static_cast<uint64_t>(r->state) + 0x10000);
}

uint64_t addressKey(const rec* r) {
    char address[sizeof r->address1 + kHashSlack]{};
    const size_t length = foldLettersInto(r->address1, sizeof r->address1, address);
    char zip[sizeof r->zip + kHashSlack]{};
    const size_t zipLength = zipKeyInto(r->zip, sizeof r->zip, zip);
    if (length == 0 || zipLength == 0)
        return 0;
    // A ZIP code of up to eight characters is its own seed: no two give the
    // same.
    const uint64_t seed =
        zipLength <= 8 ? (load64(zip) * 0x9FB21C651E98DF25ULL) ^ 0x21D : hashBytes(zip, zipLength);
    return hashBytes(address, length, seed);
}

// Open addressing from a key to the first value given with it.
class TKeyTable {
  public:
    explicit TKeyTable(size_t count) {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity <<= 1;
        keys_.assign(capacity, 0);
        values_.assign(capacity, 0);
        mask_ = capacity - 1;
    }
    // The value first given with key; value itself when key is new.
    uint32_t firstOf(uint64_t key, uint32_t value) {
        size_t at = key & mask_;
        while (keys_[at] != 0) {
            if (keys_[at] == key)
                return values_[at];
            at = (at + 1) & mask_;
        }
        keys_[at] = key;
        values_[at] = value;
        return value;
    }
    // The value of key, or -1.
    int64_t find(uint64_t key) const {
        for (size_t at = key & mask_; keys_[at] != 0; at = (at + 1) & mask_) {
            if (keys_[at] == key)
                return values_[at];
        }
        return -1;
    }

  private:
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> values_;
    size_t mask_ = 0;
};

// A link found by a part: two records (by their places in the list) and
// the reason they share.
struct TLink {
    uint32_t a;
    uint32_t b;
    uint8_t reason;
};

// The links found so far: a union-find over the records, and for each
// record the reasons of the links it takes part in.
class TLinks {
  public:
    explicit TLinks(size_t count) : parent_(count), reasons_(count, 0) {
        for (size_t i = 0; i < count; ++i)
            parent_[i] = static_cast<uint32_t>(i);
    }
    uint32_t root(uint32_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void link(uint32_t a, uint32_t b, uint8_t reason) {
        if (a == b)
            return;
        reasons_[a] |= reason;
        reasons_[b] |= reason;
        const uint32_t ra = root(a);
        const uint32_t rb = root(b);
        if (ra != rb)
            parent_[std::max(ra, rb)] = std::min(ra, rb);
    }
    uint8_t reasons(uint32_t i) const { return reasons_[i]; }

  private:
    std::vector<uint32_t> parent_;
    std::vector<uint8_t> reasons_;
};

// --- Counts of characters --------------------------------------------------

// How many characters of each kind a name holds, a byte each: letters have
// a kind of their own, digits and accented letters share some. An edit
// changes these counts by at most two in all, so names whose counts differ
// by more than four are more than two edits apart.
using TCounts = std::array<uint8_t, 32>;

// For each character, what it adds to the counts: a 1 in the byte of its
// kind. Adding these eight bytes at a time keeps the counts in registers.
struct TCountSteps {
    std::array<std::array<uint64_t, 4>, 256> steps{};
    constexpr TCountSteps() {
        for (unsigned c = 0; c < 256; ++c) {
            unsigned kind = c % 32;
            if (c >= 'A' && c <= 'Z') {
                kind = c - 'A';
            } else if (c >= '0' && c <= '9') {
                kind = 26 + (c - '0') % 6;
            }
            steps[c][kind / 8] = uint64_t(1) << (kind % 8 * 8);
        }
    }
};
constexpr TCountSteps kCountSteps;

// The counts as the first pass hands them on, four bits a kind: kind k in
// the low half of byte k % 16 for k below 16, else in its high half. A
// count above 15 is taken as 15, which brings no two names' counts further
// apart.
using TPackedCounts = std::array<uint8_t, 16>;

// No count passes 255, as no compared name is longer, so no byte carries
// into the next.
TPackedCounts packedCountsOf(std::string_view name) {
    TPackedCounts packed;
#if defined(__SSE2__)
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    for (char c : name) {
        const auto* step = reinterpret_cast<const __m128i*>(
            kCountSteps.steps[static_cast<unsigned char>(c)].data());
        low = _mm_add_epi8(low, _mm_loadu_si128(step));
        high = _mm_add_epi8(high, _mm_loadu_si128(step + 1));
    }
    const __m128i most = _mm_set1_epi8(15);
    // Each byte is at most 15, so a shift of the 16-bit lanes keeps every
    // byte's bits within it.
    const __m128i both =
        _mm_or_si128(_mm_min_epu8(low, most), _mm_slli_epi16(_mm_min_epu8(high, most), 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed.data()), both);
#else
    std::array<uint64_t, 4> sums{};
    for (char c : name) {
        const std::array<uint64_t, 4>& step = kCountSteps.steps[static_cast<unsigned char>(c)];
        for (size_t k = 0; k < sums.size(); ++k)
            sums[k] += step[k];
    }
    TCounts counts;
    std::memcpy(counts.data(), sums.data(), counts.size());
    for (size_t k = 0; k < packed.size(); ++k)
        packed[k] = static_cast<uint8_t>(std::min<uint8_t>(counts[k], 15) |
                                         std::min<uint8_t>(counts[k + 16], 15) << 4);
#endif
    return packed;
}

TCounts unpackCounts(const TPackedCounts& packed) {
    TCounts counts;
#if defined(__SSE2__)
    const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed.data()));
    const __m128i nibble = _mm_set1_epi8(15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts.data()), _mm_and_si128(both, nibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts.data() + 16),
                     _mm_and_si128(_mm_srli_epi16(both, 4), nibble));
#else
    for (size_t k = 0; k < packed.size(); ++k) {
        counts[k] = packed[k] & 15;
        counts[k + 16] = static_cast<uint8_t>(packed[k] >> 4);
    }
#endif
    return counts;
}

// The counts of one name, held for comparing with many others: how far
// apart two names' counts are is the sum of the bytes' differences.
class TCountsProbe {
  public:
    explicit TCountsProbe(const TCounts& counts) {
#if defined(__SSE2__)
        low_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts.data()));
        high_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts.data() + 16));
#else
        counts_ = counts;
#endif
    }
    // Whether the other's counts are at most limit away; those of the
    // letters A to P alone, which are half the sum, most often tell.
    bool within(const TCounts& other, unsigned limit) const {
#if defined(__SSE2__)
        __m128i sums =
            _mm_sad_epu8(low_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(other.data())));
        if (fold(sums) > limit)
            return false;
        sums = _mm_add_epi64(
            sums, _mm_sad_epu8(
                      high_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(other.data() + 16))));
        return fold(sums) <= limit;
#else
        unsigned sum = 0;
        for (size_t k = 0; k < counts_.size(); ++k)
            sum += static_cast<unsigned>(std::abs(int(counts_[k]) - int(other[k])));
        return sum <= limit;
#endif
    }

  private:
#if defined(__SSE2__)
    static unsigned fold(__m128i sums) {
        return static_cast<unsigned>(
            _mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums))));
    }
    __m128i low_;
    __m128i high_;
#else
    TCounts counts_;
#endif
};

// --- The first pass: keys by part ------------------------------------------

// Records are read in pieces of this many, each piece on one thread.
constexpr size_t kPiece = 16384;

// The keys the first pass hands on: places go to the parts of the places,
// the others to the parts of the keys.
enum TKeyKind : uint8_t { kPlaceKey, kPhoneKey, kFaxKey, kAddressKey, kKeyKinds };

// The part a key falls to, from its high bits (a table of the part finds
// its slots by the low ones).
size_t partOf(uint64_t key, size_t parts) {
    return static_cast<size_t>(((key >> 32) * parts) >> 32);
}

// The nonzero keys of one kind in a piece, grouped by part: those of part p
// at starts[p] to starts[p + 1], in record order.
struct TPartedKeys {
    std::vector<uint64_t> keys;
    std::vector<uint32_t> records;
    std::vector<uint32_t> starts;

    void fill(const std::vector<uint64_t>& local, uint32_t firstRecord, size_t parts) {
        starts.assign(parts + 1, 0);
        for (uint64_t key : local) {
            if (key)
                ++starts[partOf(key, parts) + 1];
        }
        for (size_t p = 0; p < parts; ++p)
            starts[p + 1] += starts[p];
        keys.resize(starts[parts]);
        records.resize(starts[parts]);
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < local.size(); ++i) {
            if (const uint64_t key = local[i]) {
                const uint32_t at = next[partOf(key, parts)]++;
                keys[at] = key;
                records[at] = firstRecord + static_cast<uint32_t>(i);
            }
        }
    }
    size_t size(size_t part) const { return starts[part + 1] - starts[part]; }
};

// What the first pass takes of a name: its keys and what the comparison of
// similar names sorts and filters by. The name itself is folded again for
// the few pairs that pass the filter.
struct TNameKeys {
    uint64_t name = 0;  // the folded name with the place; 0: no name
    uint64_t words = 0; // its set of words with the place; 0: one word
    TPackedCounts counts{};
    uint16_t firstTwo = 0; // its first two characters
    uint16_t lastTwo = 0;
    uint8_t length = 0;
};

// Records are compared by their names only within a place, so the first
// pass folds the name of each record with a place and hands the part of
// its place the name's keys: no part reads a record but to compare two
// names that pass the filter.
struct TPieceKeys {
    std::array<TPartedKeys, kKeyKinds> kinds;
    std::vector<TNameKeys> names; // beside kinds[kPlaceKey]

    const TPartedKeys& operator[](size_t kind) const { return kinds[kind]; }
};

// Names shorter than this are not compared for similarity.
constexpr size_t kShortestSimilar = 4;
// A folded name is compared by its first characters up to this many.
constexpr size_t kLongestName = 255;

// The name of a record as the finder compares it.
std::string_view foldedName(TNameFolder& folder, const rec* r) {
    folder.fold(r->name, sizeof r->name);
    // A name of only "and"s can outgrow what a length holds; its start is
    // enough to compare.
    return folder.folded().substr(0, kLongestName);
}

uint16_t twoCharacters(std::string_view name, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(name[at]) << 8 |
                                 static_cast<unsigned char>(name[at + 1]));
}

// A stretch of at most kPiece records of the list, in list order, and the
// keys the first pass takes from them.
struct TChunk {
    std::vector<rec*> records;
    uint32_t first = 0; // the place of records[0] in the list
    TPieceKeys keys;
};

using TChunks = std::vector<std::unique_ptr<TChunk>>;

rec* recordAt(const TChunks& chunks, uint32_t i) {
    return chunks[i / kPiece]->records[i % kPiece];
}

void readPiece(TChunk& chunk, size_t placeParts, size_t keyParts) {
    TPieceKeys& out = chunk.keys;
    const std::vector<rec*>& records = chunk.records;
    const size_t n = records.size();
    std::array<std::vector<uint64_t>, kKeyKinds> local;
    for (auto& keys : local)
        keys.resize(n);
    std::vector<TNameKeys> names(n);
    TNameFolder folder;
    for (size_t k = 0; k < n; ++k) {
        const rec* r = records[k];
        local[kPhoneKey][k] = phoneKey(r->phoneArea, r->phonePrefix, r->phoneNumber);
        local[kFaxKey][k] = phoneKey(r->faxArea, r->faxPrefix, r->faxNumber);
        local[kAddressKey][k] = addressKey(r);
        const uint64_t place = placeKey(r);
        if (!place)
            continue;
        const std::string_view name = foldedName(folder, r);
        if (name.empty())
            continue; // nothing to compare
        local[kPlaceKey][k] = place;
        TNameKeys& keys = names[k];
        keys.name = hashBytes(name, place);
        if (folder.wordCount() > 1)
            keys.words = folder.wordSetKey(place);
        keys.length = static_cast<uint8_t>(name.size());
        if (name.size() >= kShortestSimilar) {
            keys.counts = packedCountsOf(name);
            keys.firstTwo = twoCharacters(name, 0);
            keys.lastTwo = twoCharacters(name, name.size() - 2);
        }
    }
    for (size_t kind = 0; kind < kKeyKinds; ++kind)
        out.kinds[kind].fill(local[kind], chunk.first, kind == kPlaceKey ? placeParts : keyParts);
    const TPartedKeys& placed = out.kinds[kPlaceKey];
    out.names.resize(placed.records.size());
    for (size_t at = 0; at < placed.records.size(); ++at)
        out.names[at] = names[placed.records[at] - chunk.first];
}

// Calls f(key, record, at) for the keys of kind that fell to part, piece by
// piece, in record order; at is the key's place in its piece.
template <class F> void forPartKeys(const TChunks& chunks, TKeyKind kind, size_t part, F&& f) {
    for (const auto& chunk : chunks) {
        const TPartedKeys& keys = chunk->keys[kind];
        for (uint32_t at = keys.starts[part]; at < keys.starts[part + 1]; ++at)
            f(keys.keys[at], keys.records[at], chunk->keys, at);
    }
}

size_t partSize(const TChunks& chunks, TKeyKind kind, size_t part) {
    size_t n = 0;
    for (const auto& chunk : chunks)
        n += chunk->keys[kind].size(part);
    return n;
}

// --- A part of the keys: phones and addresses -----------------------------

void linkKeyPart(const TChunks& chunks, size_t part, std::vector<TLink>& found) {
    {
        TKeyTable phones(partSize(chunks, kPhoneKey, part));
        forPartKeys(chunks, kPhoneKey, part, [&](uint64_t key, uint32_t i, auto&, uint32_t) {
            const uint32_t first = phones.firstOf(key, i);
            if (first != i)
                found.push_back({first, i, kSamePhone});
        });
        // One record's fax equal to another's phone.
        forPartKeys(chunks, kFaxKey, part, [&](uint64_t key, uint32_t i, auto&, uint32_t) {
            const int64_t first = phones.find(key);
            if (first >= 0 && static_cast<uint32_t>(first) != i)
                found.push_back({static_cast<uint32_t>(first), i, kSamePhone});
        });
    }
    TKeyTable addresses(partSize(chunks, kAddressKey, part));
    forPartKeys(chunks, kAddressKey, part, [&](uint64_t key, uint32_t i, auto&, uint32_t) {
        const uint32_t first = addresses.firstOf(key, i);
        if (first != i)
            found.push_back({first, i, kSameAddress});
    });
}

// --- A part of the places: names ------------------------------------------

// What a part of the places keeps of its records while it works.
struct TPlacePart {
    std::vector<uint32_t> records; // the records' places in the list
    std::vector<uint64_t> places;
    std::vector<TNameKeys> names;
};

// Sorts keys by their bits 32 to 55 (a bucket and a length), keeping the
// order of equal ones: a byte at a time, from the lowest.
void sortByBucket(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
    if (keys.size() < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    scratch.resize(keys.size());
    for (unsigned shift = 32; shift < 56; shift += 8) {
        std::array<uint32_t, 256> starts{};
        for (uint64_t key : keys)
            ++starts[(key >> shift) & 0xFF];
        if (starts[(keys[0] >> shift) & 0xFF] == keys.size())
            continue; // every key has this byte
        uint32_t at = 0;
        for (uint32_t& start : starts)
            at += std::exchange(start, at);
        for (uint64_t key : keys)
            scratch[starts[(key >> shift) & 0xFF]++] = key;
        keys.swap(scratch);
    }
}

// The folded name of one record at a time, kept while the same record is
// asked for again.
class TFoldedNameOf {
  public:
    explicit TFoldedNameOf(const TChunks& chunks) : chunks_(chunks) {}
    std::string_view operator()(uint32_t record) {
        if (record != held_) {
            name_ = foldedName(folder_, recordAt(chunks_, record));
            held_ = record;
        }
        return name_;
    }

  private:
    const TChunks& chunks_;
    TNameFolder folder_;
    uint32_t held_ = UINT32_MAX;
    std::string_view name_;
};

// The work of comparing similar names, with buffers kept from one place
// to the next.
struct TSimilarScan {
    explicit TSimilarScan(const TChunks& chunks) : first(chunks), second(chunks) {}
    std::vector<uint64_t> order;
    std::vector<uint64_t> scratch;
    std::vector<TCounts> counts;
    TFoldedNameOf first;
    TFoldedNameOf second;
};

// Compares the names of one place (members: their places in the part) that
// share their first two characters, or their last two (byEnd), each with
// those at most two characters longer.
void compareSimilar(const TPlacePart& part, const std::vector<uint32_t>& members, bool byEnd,
                    TSimilarScan& scan, std::vector<TLink>& found) {
    // Bucket and length above, the member below: in this order a window of
    // one bucket and three lengths is one stretch.
    std::vector<uint64_t>& order = scan.order;
    order.clear();
    for (uint32_t k : members) {
        const TNameKeys& name = part.names[k];
        order.push_back(uint64_t(byEnd ? name.lastTwo : name.firstTwo) << 40 |
                        uint64_t(name.length) << 32 | k);
    }
    sortByBucket(order, scan.scratch);
    scan.counts.resize(order.size());
    for (size_t a = 0; a < order.size(); ++a)
        scan.counts[a] = unpackCounts(part.names[static_cast<uint32_t>(order[a])].counts);
    const size_t size = order.size();
    size_t end = 0;
    for (size_t a = 0; a < size; ++a) {
        // Names of one bucket and length share the end of their window.
        if (a == 0 || order[a] >> 32 != order[a - 1] >> 32) {
            const uint64_t bucket = order[a] >> 40;
            const uint64_t reach = (order[a] >> 32) + 2;
            while (end < size && order[end] >> 40 == bucket && (order[end] >> 32) <= reach)
                ++end;
        }
        const uint32_t x = part.records[static_cast<uint32_t>(order[a])];
        const TCountsProbe probe(scan.counts[a]);
        for (size_t b = a + 1; b < end; ++b) {
            if (!probe.within(scan.counts[b], 4))
                continue;
            const uint32_t y = part.records[static_cast<uint32_t>(order[b])];
            if (similarFoldedNames(scan.first(x), scan.second(y)))
                found.push_back({x, y, kSimilarName});
        }
    }
}

void linkPlacePart(const TChunks& chunks, size_t partIndex, std::vector<TLink>& found) {
    TPlacePart part;
    const size_t n = partSize(chunks, kPlaceKey, partIndex);
    part.records.reserve(n);
    part.places.reserve(n);
    part.names.reserve(n);
    forPartKeys(chunks, kPlaceKey, partIndex,
                [&](uint64_t place, uint32_t i, const TPieceKeys& piece, uint32_t at) {
                    part.records.push_back(i);
                    part.places.push_back(place);
                    part.names.push_back(piece.names[at]);
                });

    // Equal names, and equal word sets of names that differ: the same words
    // in the same order are the same name.
    for (const bool byWords : {false, true}) {
        TKeyTable table(n);
        for (uint32_t k = 0; k < n; ++k) {
            const TNameKeys& name = part.names[k];
            const uint64_t key = byWords ? name.words : name.name;
            if (!key)
                continue;
            const uint32_t first = table.firstOf(key, k);
            if (first == k || (byWords && part.names[first].name == name.name))
                continue;
            found.push_back(
                {part.records[first], part.records[k], byWords ? kSimilarName : kSameName});
        }
    }

    // The names long enough to compare, place by place.
    TKeyTable placeIds(n);
    std::vector<std::vector<uint32_t>> members;
    for (uint32_t k = 0; k < n; ++k) {
        if (part.names[k].length < kShortestSimilar)
            continue;
        const uint32_t id = placeIds.firstOf(part.places[k], static_cast<uint32_t>(members.size()));
        if (id == members.size())
            members.emplace_back();
        members[id].push_back(k);
    }
    TSimilarScan scan(chunks);
    for (const std::vector<uint32_t>& place : members) {
        if (place.size() < 2)
            continue;
        compareSimilar(part, place, false, scan, found);
        compareSimilar(part, place, true, scan, found);
    }
}

// The chunks walked and not yet read, handed from the walk of the list to
// the threads of the first pass.
class TChunkQueue {
  public:
    void push(TChunk* chunk) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pending_.push_back(chunk);
        }
        changed_.notify_one();
    }
    void close() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    // The next chunk, waiting for the walk; nullptr once it is done.
    TChunk* pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !pending_.empty() || closed_; });
        if (pending_.empty())
            return nullptr;
        TChunk* chunk = pending_.front();
        pending_.pop_front();
        return chunk;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TChunk*> pending_;
    bool closed_ = false;
};

// How many records ahead the walk of the list fetches.
constexpr size_t kWalkAhead = 64;
// A list of at most this many chunks is read on the calling thread alone.
constexpr size_t kChunksAlone = 4;
// The parts of a larger list's places and keys: enough for every thread to
// take several, and few enough records in each for its tables to stay
// near its cache.
constexpr size_t kPlaceParts = 256;
constexpr size_t kKeyParts = 64;

// The collation of names one byte a character: the rank of each
// character among the ranks the collation gives, found from the collation
// itself. The first sixteen characters of a name as ranks make two numbers
// that sort as the names do, or tie.
class TNameOrder {
  public:
    static const TNameOrder& instance() {
        static const TNameOrder order;
        return order;
    }
    std::array<uint64_t, 2> prefix(const char* name) const {
        std::array<uint64_t, 2> key{};
        bool ended = false;
        for (size_t k = 0; k < 16; ++k) {
            const uint8_t r = ended ? 0 : rank_[static_cast<unsigned char>(name[k])];
            ended = r == 0;
            key[k / 8] = key[k / 8] << 8 | r;
        }
        return key;
    }

  private:
    TNameOrder() {
        // Each character as a text of its own; the 0 is the empty text,
        // which ranks below every other.
        std::array<std::array<char, 2>, 256> texts{};
        std::array<unsigned, 256> chars{};
        for (unsigned c = 0; c < 256; ++c) {
            texts[c][0] = static_cast<char>(c);
            chars[c] = c;
        }
        auto compare = [&](unsigned a, unsigned b) {
            return stringCompare(texts[a].data(), texts[b].data());
        };
        std::sort(chars.begin(), chars.end(),
                  [&](unsigned a, unsigned b) { return compare(a, b) < 0; });
        uint8_t r = 0;
        for (size_t k = 0; k < chars.size(); ++k) {
            if (k > 0 && compare(chars[k - 1], chars[k]) != 0)
                ++r;
            rank_[chars[k]] = r;
        }
    }
    std::array<uint8_t, 256> rank_{};
};

// How many groups ahead the names are fetched for the keys of the sort.
constexpr size_t kGroupsAhead = 16;

// 0: same phone or same name; 1: same address; 2: similar name alone.
int strength(uint8_t reasons) {
    if (reasons & (kSamePhone | kSameName))
        return 0;
    return (reasons & kSameAddress) ? 1 : 2;
}

} // namespace

std::string duplicateReasonText(uint8_t reasons) {
    std::string text;
    for (auto [bit, words] :
         {std::pair{kSamePhone, "same phone"}, std::pair{kSameName, "same name"},
          std::pair{kSameAddress, "same address"}, std::pair{kSimilarName, "similar name"}}) {
        if (!(reasons & bit))
            continue;
        if (!text.empty())
            text += "; ";
        text += words;
    }
    return text;
}

std::string foldBusinessName(const char* name) {
    TNameFolder folder;
    folder.fold(name, std::strlen(name));
    return std::string(folder.folded());
}

std::string businessNameWords(const char* name) {
    TNameFolder folder;
    folder.fold(name, std::strlen(name));
    return std::string(folder.sortedWords());
}

std::string foldAddress(const char* address) {
    std::string folded(std::strlen(address), '\0');
    folded.resize(foldLettersInto(address, folded.size(), folded.data()));
    return folded;
}

std::string zipKey(const char* zip) {
    std::string key(std::strlen(zip), '\0');
    key.resize(zipKeyInto(zip, key.size(), key.data()));
    return key;
}

int boundedEditDistance(std::string_view a, std::string_view b, int limit) {
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    if (std::abs(la - lb) > limit || la > 255 || lb > 255 || limit < 0)
        return a == b ? 0 : limit + 1;
    // Three rows of the table of the optimal string alignment distance,
    // only within limit of the diagonal: a cell further off is above limit.
    // A row is written only where the next two rows read it: its first
    // cell, its band, and one cell on either side of the band.
    const int far = limit + 1;
    std::array<std::array<int, 258>, 3> rows{};
    int* before = rows[0].data();
    int* previous = rows[1].data();
    int* current = rows[2].data();
    for (int j = 0; j <= lb; ++j)
        previous[j] = std::min(j, far);
    for (int i = 1; i <= la; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(lb, i + limit);
        current[0] = std::min(i, far);
        if (from > 1)
            current[from - 1] = far;
        current[to + 1] = far;
        int rowBest = current[0];
        const char ai = a[static_cast<size_t>(i - 1)];
        for (int j = from; j <= to; ++j) {
            const int cost = ai == b[static_cast<size_t>(j - 1)] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && ai == b[static_cast<size_t>(j - 2)] &&
                a[static_cast<size_t>(i - 2)] == b[static_cast<size_t>(j - 1)])
                d = std::min(d, before[j - 2] + 1);
            current[j] = std::min(d, far);
            rowBest = std::min(rowBest, current[j]);
        }
        if (rowBest > limit)
            return far;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[lb], far);
}

bool similarFoldedNames(std::string_view a, std::string_view b) {
    if (a == b)
        return false;
    // The same digits in the same order.
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (i < a.size() && !isDigit(a[i]))
            ++i;
        while (j < b.size() && !isDigit(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            break;
        if (a[i++] != b[j++])
            return false;
    }
    if (i != a.size() || j != b.size())
        return false;
    const size_t shorter = std::min(a.size(), b.size());
    const int distance = boundedEditDistance(a, b, 2);
    return (distance == 1 && shorter >= 4) || (distance == 2 && shorter >= 8);
}

namespace {

// Walks recordList into chunks of kPiece records. On a list of more than
// a few chunks the first pass reads each chunk on the threads as soon as
// it is walked, while the walk goes on.
TChunks walkAndReadRecords(unsigned& threads, size_t& placeParts, size_t& keyParts) {
    TChunks chunks;
    const rec* r = recordList;
    auto walkChunk = [&] {
        auto chunk = std::make_unique<TChunk>();
        chunk->first = static_cast<uint32_t>(chunks.size() * kPiece);
        chunk->records.reserve(kPiece);
        for (; r && chunk->records.size() < kPiece; r = r->next) {
            // Records read from a file mostly follow one another in
            // memory: the link of a record some way on is fetched while
            // this one is taken, so that the walk seldom waits for memory.
            __builtin_prefetch(&reinterpret_cast<const rec*>(reinterpret_cast<uintptr_t>(r) +
                                                             kWalkAhead * sizeof(rec))
                                    ->next);
            chunk->records.push_back(const_cast<rec*>(r));
        }
        chunks.push_back(std::move(chunk));
    };
    while (r && chunks.size() < kChunksAlone)
        walkChunk();
    if (!r) {
        threads = 1;
        placeParts = 1;
        keyParts = 1;
        for (auto& chunk : chunks)
            readPiece(*chunk, placeParts, keyParts);
        return chunks;
    }
    threads = parallel::threadCount();
    placeParts = kPlaceParts;
    keyParts = kKeyParts;
    TChunkQueue queue;
    for (auto& chunk : chunks)
        queue.push(chunk.get());
    parallel::TPieceRun run(threads, threads, [&](size_t) {
        while (TChunk* chunk = queue.pop())
            readPiece(*chunk, placeParts, keyParts);
    });
    {
        // Closed however the walk ends, so that no reader waits for ever.
        struct TCloser {
            TChunkQueue& queue;
            ~TCloser() { queue.close(); }
        } closer{queue};
        while (r) {
            walkChunk();
            queue.push(chunks.back().get());
        }
    }
    run.wait();
    return chunks;
}

// The groups the links make, in the order of their first records.
std::vector<TDuplicateGroup> groupsOf(const TChunks& chunks,
                                      const std::vector<std::vector<TLink>>& found) {
    // The records that take part in a link, marked in a bitmap of the
    // list: a record's rank among those marked is its place in the
    // union-find, which runs over these alone, in list order.
    const size_t count = chunks.empty() ? 0 : chunks.back()->first + chunks.back()->records.size();
    std::vector<uint64_t> marks((count + 63) / 64, 0);
    for (const std::vector<TLink>& part : found) {
        for (const TLink& l : part) {
            marks[l.a / 64] |= uint64_t(1) << (l.a % 64);
            marks[l.b / 64] |= uint64_t(1) << (l.b % 64);
        }
    }
    std::vector<uint32_t> marksBefore(marks.size());
    uint32_t linkedCount = 0;
    for (size_t w = 0; w < marks.size(); ++w) {
        marksBefore[w] = linkedCount;
        linkedCount += static_cast<uint32_t>(std::popcount(marks[w]));
    }
    auto idOf = [&](uint32_t i) {
        const uint64_t below = (uint64_t(1) << (i % 64)) - 1;
        return marksBefore[i / 64] + static_cast<uint32_t>(std::popcount(marks[i / 64] & below));
    };
    TLinks links(linkedCount);
    for (const std::vector<TLink>& part : found) {
        for (const TLink& l : part)
            links.link(idOf(l.a), idOf(l.b), l.reason);
    }
    // Groups in the order of their first records; each record's group, then
    // the groups' sizes, so that each group's list is made once.
    std::vector<TDuplicateGroup> groups;
    std::vector<int32_t> groupOfRoot(linkedCount, -1);
    std::vector<uint32_t> groupOf(linkedCount);
    std::vector<uint32_t> sizes;
    for (uint32_t k = 0; k < linkedCount; ++k) {
        const uint32_t root = links.root(k);
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
            sizes.push_back(0);
        }
        groupOf[k] = static_cast<uint32_t>(groupOfRoot[root]);
        ++sizes[groupOf[k]];
    }
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g].records.reserve(sizes[g]);
    uint32_t k = 0;
    for (size_t w = 0; w < marks.size(); ++w) {
        for (uint64_t bits = marks[w]; bits; bits &= bits - 1, ++k) {
            const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            TDuplicateGroup& g = groups[groupOf[k]];
            g.records.push_back(recordAt(chunks, static_cast<uint32_t>(i)));
            g.reasons |= links.reasons(k);
        }
    }
    return groups;
}

// The groups sorted by their strength, then by the name of their first
// record, then in the order of the list (that of their making).
std::vector<TDuplicateGroup> sortedGroups(std::vector<TDuplicateGroup> groups) {
    // The names' first characters, as numbers that sort as the names do,
    // decide most comparisons.
    const TNameOrder& nameOrder = TNameOrder::instance();
    struct TGroupKey {
        int strength;
        std::array<uint64_t, 2> prefix;
        uint32_t group;
    };
    std::vector<TGroupKey> keys(groups.size());
    for (uint32_t g = 0; g < groups.size(); ++g) {
        if (g + kGroupsAhead < groups.size())
            __builtin_prefetch(groups[g + kGroupsAhead].records.front()->name);
        keys[g] = {strength(groups[g].reasons), nameOrder.prefix(groups[g].records.front()->name),
                   g};
    }
    std::sort(keys.begin(), keys.end(), [&](const TGroupKey& x, const TGroupKey& y) {
        if (x.strength != y.strength)
            return x.strength < y.strength;
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        const int16_t byName = stringCompare(groups[x.group].records.front()->name,
                                             groups[y.group].records.front()->name);
        return byName != 0 ? byName < 0 : x.group < y.group;
    });
    std::vector<TDuplicateGroup> sorted;
    sorted.reserve(groups.size());
    for (const TGroupKey& key : keys)
        sorted.push_back(std::move(groups[key.group]));
    return sorted;
}

} // namespace

std::vector<TDuplicateGroup> findDuplicateGroups() {
    unsigned threads = 1;
    size_t placeParts = 1;
    size_t keyParts = 1;
    const TChunks chunks = walkAndReadRecords(threads, placeParts, keyParts);
    std::vector<std::vector<TLink>> found(placeParts + keyParts);
    parallel::forEach(found.size(), threads, [&](size_t p) {
        if (p < placeParts) {
            linkPlacePart(chunks, p, found[p]);
        } else {
            linkKeyPart(chunks, p - placeParts, found[p]);
        }
    });
    // The keys are done with; only the chunks' records are used from here.
    for (const auto& chunk : chunks)
        chunk->keys = {};

    return sortedGroups(groupsOf(chunks, found));
}
