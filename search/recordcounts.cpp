// The histograms of the selected records behind the counts of the panels.
#include "search/recordcounts.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The chain gives the processor no hint where it goes next; records of a
// loaded database lie side by side, so the memory ahead is asked for early:
// a little ahead into the nearest cache, further ahead into the outer ones,
// which lets more of it be on its way at once. The hints are harmless where
// the guess is wrong.
constexpr size_t kNear = 32 * sizeof(rec);
constexpr size_t kFar = 192 * sizeof(rec);

inline void prefetchAt(uintptr_t at, size_t offset, bool near) {
    const void* p = reinterpret_cast<const void*>(at + offset);
    if (near) {
        __builtin_prefetch(p, 0, 3);
    } else {
        __builtin_prefetch(p, 0, 1);
    }
}

inline void prefetchLink(const rec* r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r);
    prefetchAt(at + kNear, offsetof(rec, nextSelected), true);
    prefetchAt(at + kFar, offsetof(rec, nextSelected), false);
}

inline void prefetchAhead(const rec* r, size_t fieldOffset) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r);
    prefetchAt(at + kNear, fieldOffset, true);
    prefetchAt(at + kNear, offsetof(rec, nextSelected), true);
    prefetchAt(at + kFar, fieldOffset, false);
    prefetchAt(at + kFar, offsetof(rec, nextSelected), false);
}

std::atomic<unsigned> threadsWanted{0};

unsigned countThreads() {
    unsigned n = threadsWanted.load(std::memory_order_relaxed);
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 8 ? 8 : n;
}

// The records a thread counts at a time.
constexpr size_t kPiece = 4096;

// The records of a piece, as the walk found them.
struct TPiece {
    const rec* const* records = nullptr;
    size_t size = 0;
};

// The pieces of a long chain, handed out in chain order as the walk finds
// them. The threads wait for a piece by looking again, which costs the
// walk nothing.
class TPieces {
  public:
    static constexpr size_t kBlock = 1024, kBlocks = 256;

    // Whether the piece was taken up; false when there is no room for it.
    bool publish(TPiece piece) {
        const size_t n = published_.load(std::memory_order_relaxed);
        if (n == kBlock * kBlocks)
            return false;
        if (n % kBlock == 0)
            blocks_[n / kBlock] = std::make_unique<TPiece[]>(kBlock);
        blocks_[n / kBlock][n % kBlock] = piece;
        published_.store(n + 1, std::memory_order_release);
        return true;
    }
    void walked() { walked_.store(true, std::memory_order_release); }
    // The next piece, or an empty one when the walk is over and every
    // piece taken.
    TPiece take() {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        for (unsigned spins = 0;; ++spins) {
            // The walk's end is read before the count, so that a piece
            // published just before it is still seen.
            const bool over = walked_.load(std::memory_order_acquire);
            if (i < published_.load(std::memory_order_acquire))
                return blocks_[i / kBlock][i % kBlock];
            if (over)
                return {};
            if (spins > 64)
                std::this_thread::yield();
        }
    }

  private:
    std::unique_ptr<TPiece[]> blocks_[kBlocks];
    std::atomic<size_t> published_{0};
    std::atomic<size_t> next_{0};
    std::atomic<bool> walked_{false};
};

// The arrays the walk writes the pieces' records into, kept from one count
// to the next so that a long chain does not meet fresh pages; a count that
// finds them taken has arrays of its own.
using TPieceArrays = std::vector<std::unique_ptr<const rec*[]>>;
std::mutex keptArraysLock;
TPieceArrays keptArrays;

const rec** pieceArray(TPieceArrays& arrays, size_t k) {
    if (k == arrays.size())
        arrays.push_back(std::make_unique<const rec*[]>(kPiece));
    return arrays[k].get();
}

template <class Count> void countPiece(const TPiece& piece, Count& count) {
    // The records are known ahead: their fields are asked for early.
    constexpr size_t kLook = 8;
    for (size_t i = 0; i < piece.size; ++i) {
        if (i + kLook < piece.size) {
            const char* next = reinterpret_cast<const char*>(piece.records[i + kLook]);
            __builtin_prefetch(next + count.field());
            __builtin_prefetch(next + count.field() + count.span() - 1);
        }
        count.add(piece.records[i]);
    }
}

// Counts the selected chain into counts[0] and, when the chain is long,
// into the other counts on threads of their own: the calling thread walks
// the chain and hands out its pieces, then counts pieces itself. Every
// thread that took part then calls finish(thread). Returns the number of
// counts used (1 when the chain was short).
template <class Count, class Finish> size_t countChain(std::vector<Count>& counts, Finish finish) {
    Count& mine = counts[0];
    const rec* r = selectedRecordList;
    for (size_t n = 0; r && n < kCountThreadsFrom; ++n, r = r->nextSelected) {
        prefetchAhead(r, mine.field());
        mine.add(r);
    }
    if (!r || counts.size() == 1) {
        for (; r; r = r->nextSelected) {
            prefetchAhead(r, mine.field());
            mine.add(r);
        }
        return 1;
    }
    std::unique_lock<std::mutex> kept(keptArraysLock, std::try_to_lock);
    TPieceArrays ownArrays;
    TPieceArrays& arrays = kept.owns_lock() ? keptArrays : ownArrays;
    TPieces pieces;
    auto work = [&](size_t t) {
        for (TPiece piece = pieces.take(); piece.size > 0; piece = pieces.take())
            countPiece(piece, counts[t]);
        finish(t);
    };
    std::vector<std::thread> workers;
    for (size_t t = 1; t < counts.size(); ++t)
        workers.emplace_back(work, t);
    // The walk reads only the links and writes down the records, so that
    // it runs ahead of the counting.
    bool room = true;
    for (size_t k = 0; r && room; ++k) {
        const rec** records = pieceArray(arrays, k);
        size_t size = 0;
        for (; r && size < kPiece; r = r->nextSelected) {
            prefetchLink(r);
            records[size++] = r;
        }
        room = pieces.publish({records, size});
        if (!room) {
            // More pieces than there is room for: the rest is counted here.
            for (size_t i = 0; i < size; ++i)
                mine.add(records[i]);
        }
    }
    for (; r; r = r->nextSelected) {
        prefetchAhead(r, mine.field());
        mine.add(r);
    }
    pieces.walked();
    work(0);
    for (std::thread& w : workers)
        w.join();
    return counts.size();
}

// The small histograms take less than the walk itself: they are made as
// the chain is walked, on the calling thread.
template <class Count> Count countAll(const Count& empty) {
    std::vector<Count> counts(1, empty);
    countChain(counts, [](size_t) {});
    return counts[0];
}

// A histogram by a small index of the record.
template <size_t Field, class Key> struct TIndexCount {
    static constexpr size_t field() { return Field; }
    static constexpr size_t span() { return 2; }
    Key key;
    TIndexCounts counts;

    void add(const rec* r) {
        ++counts.total;
        const int index = key(r);
        if (index >= 0 && static_cast<size_t>(index) < counts.count.size())
            ++counts.count[static_cast<size_t>(index)];
    }
};

template <size_t Field, class Key> TIndexCounts countByIndex(size_t size, Key key) {
    TIndexCount<Field, Key> empty{key, {}};
    empty.counts.count.assign(size, 0);
    return countAll(empty).counts;
}

// Three histograms of the bytes of the music type set make one pass
// without a loop over the bits of every record; the bits are summed from
// them at the end.
struct TMusicCount {
    static constexpr size_t field() { return offsetof(rec, musicTypes); }
    static constexpr size_t span() { return sizeof(rec::musicTypes); }
    int32_t total = 0;
    uint32_t low[256] = {}, middle[256] = {}, high[2] = {};

    void add(const rec* r) {
        ++total;
        const uint32_t m = static_cast<uint32_t>(r->musicTypes);
        ++low[m & 0xFF];
        ++middle[(m >> 8) & 0xFF];
        ++high[(m >> 16) & 1];
    }
};

} // namespace

void setCountThreads(unsigned threads) {
    threadsWanted.store(threads, std::memory_order_relaxed);
}

TIndexCounts countByBusinessType() {
    return countByIndex<offsetof(rec, businessType)>(kMaxBusinessTypes, [](const rec* r) {
        return r->businessType < numBusinessTypes ? int{r->businessType} : -1;
    });
}

TIndexCounts countByMusicType() {
    const TMusicCount music = countAll(TMusicCount{});
    TIndexCounts counts;
    counts.total = music.total;
    counts.count.assign(kMusicTypeCount, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (1u << bit)) {
                counts.count[static_cast<size_t>(bit)] += static_cast<int32_t>(music.low[byte]);
                counts.count[static_cast<size_t>(bit) + 8] +=
                    static_cast<int32_t>(music.middle[byte]);
            }
        }
    }
    counts.count[16] = static_cast<int32_t>(music.high[1]);
    return counts;
}

TIndexCounts countByRegion() {
    return countByIndex<offsetof(rec, region)>(
        kMaxRegions, [](const rec* r) { return r->region < numRegions ? int{r->region} : -1; });
}

TIndexCounts countByState() {
    return countByIndex<offsetof(rec, state)>(kNumStates,
                                              [](const rec* r) { return int{r->state}; });
}

namespace {

constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kWordMix = 0xFF51AFD7ED558CCDULL;
constexpr uint64_t kTailMix = 0xC4CEB9FE1A85EC53ULL;

uint64_t mixWord(uint64_t h, uint64_t w) {
    h = (h ^ w) * kWordMix;
    return h ^ (h >> 32);
}

uint32_t mixTail(uint64_t h, uint64_t tail) {
    h = (h ^ tail) * kTailMix;
    h ^= h >> 29;
    return static_cast<uint32_t>(h);
}

// A hash of a short text, eight bytes at a time.
uint32_t hashText(const char* text, size_t length) {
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

// Adds count of one text to a table that has room for it; returns whether
// the text was new to it.
bool addText(std::vector<TSlot>& table, const char* text, size_t length, uint32_t hash,
             int32_t count, size_t width) {
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        TSlot& s = table[i];
        if (!s.text) {
            s = {text, hash, count};
            return true;
        }
        if (s.hash == hash && holds(s, text, length, width)) {
            s.count += count;
            return false;
        }
    }
}

// A field read as whole words: the characters up to its end or its first
// NUL, and zeros after them, so that two fields are equal exactly when
// their words are.
constexpr size_t kMostWords = 8;

struct TWords {
    uint64_t w[kMostWords];
    size_t length;
};

class TFieldReader {
  public:
    explicit TFieldReader(size_t field, size_t width)
        : width_(width), words_((width + 7) / 8),
          // A field whose last word would reach past the record is copied
          // out first.
          direct_(words_ <= kMostWords && field + words_ * 8 <= sizeof(rec)) {}

    bool usable() const { return words_ <= kMostWords; }
    size_t words() const { return words_; }

    void read(const char* text, TWords& out) const {
        if (direct_) {
            readWords(text, out);
            return;
        }
        char copy[kMostWords * 8] = {};
        std::memcpy(copy, text, width_);
        readWords(copy, out);
    }

    bool same(const TWords& a, const TWords& b) const {
        uint64_t differ = a.length ^ b.length;
        for (size_t k = 0; k < words_; ++k)
            differ |= a.w[k] ^ b.w[k];
        return differ == 0;
    }

    // hashText of the field's characters.
    uint32_t hash(const TWords& t) const {
        uint64_t h = kSeed ^ t.length;
        const size_t full = t.length / 8;
        for (size_t k = 0; k < full; ++k)
            h = mixWord(h, t.w[k]);
        return mixTail(h, full < words_ ? t.w[full] : 0);
    }

  private:
    // Reads the words of a field whose last word may be read whole.
    void readWords(const char* text, TWords& out) const {
        size_t length = width_;
        bool ended = false;
        for (size_t k = 0; k < words_; ++k) {
            uint64_t w;
            std::memcpy(&w, text + 8 * k, 8);
            if (8 * k + 8 > width_)
                w &= ~uint64_t(0) >> (8 * (8 * k + 8 - width_));
            const uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
            if (ended) {
                w = 0;
            } else if (zero) {
                const unsigned at = static_cast<unsigned>(__builtin_ctzll(zero)) / 8;
                w = at == 0 ? 0 : w & (~uint64_t(0) >> (64 - 8 * at));
                length = 8 * k + at;
                ended = true;
            }
            out.w[k] = w;
        }
        out.length = length;
    }

    size_t width_, words_;
    bool direct_;
};

// A slot of a thread's table, which keeps the length of its text.
struct TLocalSlot {
    const char* text = nullptr;
    uint32_t hash = 0;
    int32_t count = 0;
    size_t length = 0;
};

// The texts of one thread's records: a table that grows as it fills. The
// records with the same text as the one before them (names stand in name
// order) are counted together, which spares them the hash and the table.
class alignas(64) TTextCount {
  public:
    TTextCount(size_t field, size_t width) : field_(field), reader_(field, width), table_(64) {}

    size_t field() const { return field_; }
    size_t span() const { return width_; }

    void add(const rec* r) {
        const char* text = reinterpret_cast<const char*>(r) + field_;
        ++total_;
        TWords words;
        reader_.read(text, words);
        if (run_ > 0 && reader_.same(words, runWords_)) {
            ++run_;
            return;
        }
        flush();
        runText_ = text;
        runWords_ = words;
        run_ = 1;
    }

    // Puts the last run in the table.
    void flush() {
        if (run_ == 0)
            return;
        if ((distinct_ + 1) * 3 > table_.size() * 2)
            grow();
        const uint32_t hash = reader_.hash(runWords_);
        const size_t mask = table_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            TLocalSlot& s = table_[i];
            if (!s.text) {
                s = {runText_, hash, run_, runWords_.length};
                ++distinct_;
                break;
            }
            if (s.hash == hash && s.length == runWords_.length &&
                std::memcmp(s.text, runText_, s.length) == 0) {
                s.count += run_;
                break;
            }
        }
        run_ = 0;
    }

    const std::vector<TLocalSlot>& table() const { return table_; }
    size_t distinct() const { return distinct_; }
    int32_t total() const { return total_; }

    // The table as the counts keep it.
    std::vector<TSlot> slots() const {
        std::vector<TSlot> slots(table_.size());
        for (size_t i = 0; i < table_.size(); ++i)
            slots[i] = {table_[i].text, table_[i].hash, table_[i].count};
        return slots;
    }

  private:
    void grow() {
        std::vector<TLocalSlot> larger(table_.size() * 2);
        const size_t mask = larger.size() - 1;
        for (const TLocalSlot& s : table_) {
            if (!s.text)
                continue;
            size_t i = s.hash & mask;
            while (larger[i].text)
                i = (i + 1) & mask;
            larger[i] = s;
        }
        table_ = std::move(larger);
    }

    size_t field_, width_;
    TFieldReader reader_;
    std::vector<TLocalSlot> table_;
    size_t distinct_ = 0;
    int32_t total_ = 0;
    const char* runText_ = nullptr;
    TWords runWords_{};
    int32_t run_ = 0;
};

// Up to this many distinct texts over all threads, one thread merges the
// threads' tables into one; more are merged on every thread, each making
// the part of the result that the top bits of the hash choose.
constexpr size_t kMergeAlone = 32768;

// The threads' tables merged into one, or into parts by the top bits of
// the hash: then each thread first sorts its own table's texts by part,
// and each part is made from what the threads sorted into it.
class TTextMerge {
  public:
    TTextMerge(std::vector<TTextCount>& counts, size_t width)
        : counts_(counts), width_(width), byPart_(counts.size()) {
        while ((size_t(1) << bits_) < counts.size())
            ++bits_;
        parts_.resize(size_t(1) << bits_);
        distinct_.assign(parts_.size(), 0);
    }

    // Whether one thread merges the tables into a single part.
    bool alone() const {
        size_t distinct = 0;
        for (const TTextCount& c : counts_)
            distinct += c.distinct();
        return distinct <= kMergeAlone;
    }

    // Merges every table into the only part.
    void all() {
        size_t entries = 0;
        for (const TTextCount& c : counts_)
            entries += c.distinct();
        std::vector<TSlot> table(tableSize(entries));
        for (const TTextCount& c : counts_) {
            for (const TLocalSlot& s : c.table()) {
                if (s.text)
                    distinct_[0] += addText(table, s.text, s.length, s.hash, s.count, width_);
            }
        }
        parts_[0] = std::move(table);
    }

    // Sorts the texts of thread t's table by part.
    void scatter(size_t t) {
        std::vector<std::vector<TLocalSlot>>& mine = byPart_[t];
        mine.resize(parts_.size());
        const size_t share = counts_[t].distinct() / parts_.size();
        for (std::vector<TLocalSlot>& part : mine)
            part.reserve(share + share / 4 + 16);
        const unsigned shift = 32 - bits_;
        for (const TLocalSlot& s : counts_[t].table()) {
            if (s.text)
                mine[s.hash >> shift].push_back(s);
        }
    }

    // Makes part p from what the threads sorted into it.
    void part(size_t p) {
        size_t entries = 0;
        for (const auto& parts : byPart_)
            entries += parts[p].size();
        std::vector<TSlot> table(tableSize(entries));
        size_t distinct = 0;
        for (const auto& parts : byPart_) {
            for (const TLocalSlot& s : parts[p])
                distinct += addText(table, s.text, s.length, s.hash, s.count, width_);
        }
        parts_[p] = std::move(table);
        distinct_[p] = distinct;
    }

    unsigned bits() const { return bits_; }
    std::vector<std::vector<TSlot>>& parts() { return parts_; }
    size_t distinct() const {
        size_t sum = 0;
        for (size_t d : distinct_)
            sum += d;
        return sum;
    }

  private:
    std::vector<TTextCount>& counts_;
    size_t width_;
    std::vector<std::vector<std::vector<TLocalSlot>>> byPart_;
    unsigned bits_ = 0;
    std::vector<std::vector<TSlot>> parts_;
    std::vector<size_t> distinct_;
};

} // namespace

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

// The counts of a field too wide to be read as words, one text at a time.
void countWideTexts(size_t fieldOffset, size_t width, std::vector<TSlot>& table, size_t& distinct,
                    int32_t& total) {
    table.assign(16, TSlot{});
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        const char* text = reinterpret_cast<const char*>(r) + fieldOffset;
        const size_t length = strnlen(text, width);
        ++total;
        if ((distinct + 1) * 3 > table.size() * 2) {
            std::vector<TSlot> larger(table.size() * 2);
            for (const TSlot& s : table) {
                if (s.text)
                    addText(larger, s.text, strnlen(s.text, width), s.hash, s.count, width);
            }
            table = std::move(larger);
        }
        distinct += addText(table, text, length, hashText(text, length), 1, width);
    }
}

} // namespace

TTextCounts TTextCounts::build(size_t fieldOffset, size_t width) {
    TTextCounts counts;
    counts.width_ = width;
    if (!TFieldReader(fieldOffset, width).usable()) {
        counts.parts_.resize(1);
        countWideTexts(fieldOffset, width, counts.parts_[0], counts.distinct_, counts.total_);
        return counts;
    }
    std::vector<TTextCount> tables(countThreads(), TTextCount(fieldOffset, width));
    TTextMerge merge(tables, width);
    std::barrier<> step(static_cast<std::ptrdiff_t>(tables.size()));
    // Each thread puts its last run in its table; once all have, the tables
    // are merged, on one thread or in parts on all of them.
    const size_t used = countChain(tables, [&](size_t t) {
        tables[t].flush();
        step.arrive_and_wait();
        if (merge.alone()) {
            if (t == 0)
                merge.all();
            return;
        }
        merge.scatter(t);
        step.arrive_and_wait();
        for (size_t p = t; p < merge.parts().size(); p += tables.size())
            merge.part(p);
    });
    for (const TTextCount& t : tables)
        counts.total_ += t.total();
    if (used == 1) {
        tables[0].flush();
        counts.distinct_ = tables[0].distinct();
        counts.parts_.push_back(tables[0].slots());
        return counts;
    }
    counts.distinct_ = merge.distinct();
    if (merge.alone()) {
        merge.parts().resize(1);
    } else {
        counts.partShift_ = 32 - merge.bits();
    }
    counts.parts_ = std::move(merge.parts());
    return counts;
}

TTextCounts countByCity() {
    return TTextCounts::build(offsetof(rec, city), sizeof(rec::city));
}

TTextCounts countByName() {
    return TTextCounts::build(offsetof(rec, name), sizeof(rec::name));
}
