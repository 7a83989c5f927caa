// The histograms of the selected records behind the counts of the panels.
#include "search/recordcounts.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// The chain gives the processor no hint where it goes next; records of a
// loaded database lie side by side, so the memory a little ahead is asked
// for early. The hint is harmless where the guess is wrong.
inline void prefetchAhead(const rec* r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r) + 24 * sizeof(rec);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + offsetof(rec, nextSelected)));
}

template <class Key> TIndexCounts countByIndex(size_t size, Key key) {
    TIndexCounts counts;
    counts.count.assign(size, 0);
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchAhead(r);
        ++counts.total;
        const int index = key(r);
        if (index >= 0 && static_cast<size_t>(index) < size)
            ++counts.count[static_cast<size_t>(index)];
    }
    return counts;
}

// A hash of a short text, eight bytes at a time.
uint32_t hashText(const char* text, size_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (size_t k = 0; i < length; ++i, ++k)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * k);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 29;
    return static_cast<uint32_t>(h);
}

size_t tableSize(size_t entries) {
    size_t size = 16;
    while (size < entries + entries / 2)
        size <<= 1;
    return size;
}

using TSlot = TTextCounts::TSlot;

// Whether a slot holds the text of length characters: the slot's text is
// a record's field of width characters.
bool holds(const TSlot& s, const char* text, size_t length, size_t width) {
    return std::memcmp(s.text, text, length) == 0 && (length + 1 > width || s.text[length] == '\0');
}

// Adds count of one text to a table that has room for it.
void addText(std::vector<TSlot>& table, const char* text, size_t length, uint32_t hash,
             int32_t count, size_t width, size_t& distinct) {
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        TSlot& s = table[i];
        if (!s.text) {
            s = {text, hash, count};
            ++distinct;
            return;
        }
        if (s.hash == hash && holds(s, text, length, width)) {
            s.count += count;
            return;
        }
    }
}

// The arrays of a count, kept from one count to the next: a panel opened
// again counts without asking the system for memory again.
struct TScratch {
    std::vector<const char*> texts;
    std::vector<uint32_t> hashes;
    std::vector<uint8_t> lengths;
};
TScratch scratch;

unsigned workerCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 8 ? 8 : n;
}

} // namespace

TIndexCounts countByBusinessType() {
    return countByIndex(kMaxBusinessTypes, [](const rec* r) {
        return r->businessType < numBusinessTypes ? int{r->businessType} : -1;
    });
}

TIndexCounts countByMusicType() {
    // Three histograms of the set's bytes make one pass without a loop over
    // the bits of every record; the bits are summed from them at the end.
    uint32_t low[256] = {}, middle[256] = {}, high[2] = {};
    TIndexCounts counts;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchAhead(r);
        ++counts.total;
        const uint32_t m = static_cast<uint32_t>(r->musicTypes);
        ++low[m & 0xFF];
        ++middle[(m >> 8) & 0xFF];
        ++high[(m >> 16) & 1];
    }
    counts.count.assign(kMusicTypeCount, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (1u << bit)) {
                counts.count[static_cast<size_t>(bit)] += static_cast<int32_t>(low[byte]);
                counts.count[static_cast<size_t>(bit) + 8] += static_cast<int32_t>(middle[byte]);
            }
        }
    }
    counts.count[16] = static_cast<int32_t>(high[1]);
    return counts;
}

TIndexCounts countByRegion() {
    return countByIndex(kMaxRegions,
                        [](const rec* r) { return r->region < numRegions ? int{r->region} : -1; });
}

TIndexCounts countByState() {
    return countByIndex(kNumStates, [](const rec* r) { return int{r->state}; });
}

int32_t TTextCounts::of(std::string_view text) const {
    if (parts_.empty())
        return 0;
    const uint32_t hash = hashText(text.data(), text.size());
    const size_t part = partShift_ >= 32 ? 0 : static_cast<size_t>(hash >> partShift_);
    const std::vector<TSlot>& table = parts_[part];
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& s = table[i];
        if (!s.text)
            return 0;
        if (s.hash == hash && text.size() < width_ && holds(s, text.data(), text.size(), width_))
            return s.count;
    }
}

namespace {

template <class Job> void runOnThreads(Job job, size_t jobs) {
    std::vector<std::thread> workers;
    for (size_t k = 1; k < jobs; ++k)
        workers.emplace_back(job, k);
    job(0);
    for (std::thread& w : workers)
        w.join();
}

// The texts of a count and what the threads find out about them.
struct TCountWork {
    const std::vector<const char*>& texts;
    std::vector<uint32_t>& hashes;
    std::vector<uint8_t>& lengths;
    size_t width;
    unsigned threads;
    std::vector<std::vector<TSlot>> local;
    std::vector<size_t> localDistinct;
    std::vector<char> gaveUp;
};

constexpr size_t kSmall = 4096;

// Hashes the texts of one stretch and counts them in a small table of the
// thread's own, until that holds more than kSmall distinct texts.
void countStretch(TCountWork& w, size_t t) {
    const size_t total = w.texts.size();
    const size_t from = total * t / w.threads, to = total * (t + 1) / w.threads;
    std::vector<TSlot> table(tableSize(kSmall));
    // Kept in locals: the threads' neighbouring entries share a cache line.
    size_t seen = 0;
    bool full = false;
    for (size_t i = from; i < to; ++i) {
        const char* text = w.texts[i];
        const size_t length = strnlen(text, w.width);
        const uint32_t hash = hashText(text, length);
        w.lengths[i] = static_cast<uint8_t>(length);
        w.hashes[i] = hash;
        if (!full) {
            addText(table, text, length, hash, 1, w.width, seen);
            full = seen >= kSmall;
        }
    }
    w.local[t] = std::move(table);
    w.localDistinct[t] = seen;
    w.gaveUp[t] = full ? 1 : 0;
}

// Merges the small tables into one.
std::vector<TSlot> mergeStretches(const TCountWork& w, size_t& distinct) {
    size_t entries = 0;
    for (size_t d : w.localDistinct)
        entries += d;
    std::vector<TSlot> table(tableSize(entries));
    for (const std::vector<TSlot>& part : w.local) {
        for (const TSlot& s : part) {
            if (s.text) {
                addText(table, s.text, strnlen(s.text, w.width), s.hash, s.count, w.width,
                        distinct);
            }
        }
    }
    return table;
}

// Counts the texts whose hash falls in part p of parts (by its top bits).
std::vector<TSlot> countPart(const TCountWork& w, unsigned bits, size_t p, size_t& distinct) {
    auto partOf = [&](uint32_t h) { return bits == 0 ? size_t(0) : size_t(h >> (32 - bits)); };
    const size_t total = w.texts.size();
    size_t entries = 0;
    for (size_t i = 0; i < total; ++i)
        entries += partOf(w.hashes[i]) == p;
    std::vector<TSlot> table(tableSize(entries));
    for (size_t i = 0; i < total; ++i) {
        if (partOf(w.hashes[i]) == p)
            addText(table, w.texts[i], w.lengths[i], w.hashes[i], 1, w.width, distinct);
    }
    return table;
}

} // namespace

TTextCounts TTextCounts::build(size_t fieldOffset, size_t width) {
    TTextCounts counts;
    counts.width_ = width;
    // One walk of the chain gathers the texts; the hashing and counting
    // then run over an array, on several threads when it is large.
    std::vector<const char*>& texts = scratch.texts;
    texts.clear();
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchAhead(r);
        texts.push_back(reinterpret_cast<const char*>(r) + fieldOffset);
    }
    const size_t total = texts.size();
    counts.total_ = static_cast<int32_t>(total);
    const unsigned threads = total < 65536 ? 1 : workerCount();
    scratch.hashes.resize(total);
    scratch.lengths.resize(total);
    TCountWork work{texts,
                    scratch.hashes,
                    scratch.lengths,
                    width,
                    threads,
                    std::vector<std::vector<TSlot>>(threads),
                    std::vector<size_t>(threads, 0),
                    std::vector<char>(threads, 0)};

    // First each thread counts its stretch in a small table of its own:
    // when the texts repeat (cities), that is nearly all the work and the
    // small tables are merged at once. A stretch with more distinct texts
    // than the small table holds (names) gives up, and the texts are then
    // spread over one large table per thread by their hash.
    runOnThreads([&](size_t t) { countStretch(work, t); }, threads);
    if (std::find(work.gaveUp.begin(), work.gaveUp.end(), 1) == work.gaveUp.end()) {
        counts.parts_.push_back(mergeStretches(work, counts.distinct_));
        return counts;
    }
    work.local.clear();

    // Parts are chosen by the top bits of the hash, the slot in a part by
    // its low bits.
    unsigned bits = 0;
    while ((1u << bits) < threads)
        ++bits;
    const size_t parts = size_t(1) << bits;
    counts.partShift_ = bits == 0 ? 32 : 32 - bits;
    counts.parts_.resize(parts);
    std::vector<size_t> distinct(parts, 0);
    runOnThreads([&](size_t p) { counts.parts_[p] = countPart(work, bits, p, distinct[p]); },
                 parts);
    for (size_t d : distinct)
        counts.distinct_ += d;
    return counts;
}

TTextCounts countByCity() {
    return TTextCounts::build(offsetof(rec, city), sizeof(rec::city));
}

TTextCounts countByName() {
    return TTextCounts::build(offsetof(rec, name), sizeof(rec::name));
}
