// The histograms of the selected records behind the counts of the panels.
#include "search/recordcounts.h"

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/recordlist.h"
#include "datastore/referencetables.h"
#include "search/chainwalk.h"
#include "search/fieldwords.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using namespace chainwalk;
using namespace fieldwords;

namespace {

unsigned countThreads() {
    return chainwalk::threads();
}

// The counts of every thread summed into the first.
template <class Count> Count countAll(const Count& empty) {
    std::vector<Count> counts(countThreads(), empty);
    countChain(counts, [](size_t) {});
    for (size_t t = 1; t < counts.size(); ++t)
        counts[0].merge(counts[t]);
    return counts[0];
}

// A histogram by a small index of the record.
template <size_t Field, class Key> struct TIndexCount {
    static constexpr size_t field() { return Field; }
    static constexpr size_t span() { return 2; }
    Key key;
    TIndexCounts counts;

    // Told where each stretch of the chain starts; a histogram needs not know.
    void startStretch(size_t, uint32_t) {}
    void add(const rec* r) {
        ++counts.total;
        const int index = key(r);
        if (index >= 0 && static_cast<size_t>(index) < counts.count.size())
            ++counts.count[static_cast<size_t>(index)];
    }
    void merge(const TIndexCount& other) {
        counts.total += other.counts.total;
        for (size_t i = 0; i < counts.count.size(); ++i)
            counts.count[i] += other.counts.count[i];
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

    void startStretch(size_t, uint32_t) {}
    void add(const rec* r) {
        ++total;
        const uint32_t m = static_cast<uint32_t>(r->musicTypes);
        ++low[m & 0xFF];
        ++middle[(m >> 8) & 0xFF];
        ++high[(m >> 16) & 1];
    }
    void merge(const TMusicCount& other) {
        total += other.total;
        for (size_t i = 0; i < 256; ++i) {
            low[i] += other.low[i];
            middle[i] += other.middle[i];
        }
        high[0] += other.high[0];
        high[1] += other.high[1];
    }
};

} // namespace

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

int32_t countSharingMusicTypes(uint32_t set) {
    int32_t kept = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (static_cast<uint32_t>(r->musicTypes) & set)
            ++kept;
    }
    return kept;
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

size_t tableSize(size_t entries) {
    size_t size = 16;
    while (size < entries + entries / 2)
        size <<= 1;
    return size;
}

using TSlot = TTextCounts::TSlot;
using TRun = TTextCounts::TRun;

// Whether a slot holds the text of length characters: the slot's text is
// a record's field of width characters.
bool holds(const TSlot& s, const char* text, size_t length, size_t width) {
    return std::memcmp(s.text, text, length) == 0 && (length + 1 > width || s.text[length] == '\0');
}

// Adds count of one text, first met at place first of the chain, to a
// table that has room for it; returns whether the text was new to it.
bool addText(std::vector<TSlot>& table, const char* text, size_t length, uint32_t hash,
             int32_t count, uint32_t first, size_t width) {
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        TSlot& s = table[i];
        if (!s.text) {
            s = {text, hash, count, first};
            return true;
        }
        if (s.hash == hash && holds(s, text, length, width)) {
            s.count += count;
            s.first = std::min(s.first, first);
            return false;
        }
    }
}

// A slot of a thread's table, which keeps the length of its text.
struct TLocalSlot {
    const char* text = nullptr;
    uint32_t hash = 0;
    int32_t count = 0;
    uint32_t length = 0;
    uint32_t first = 0;
    uint32_t probe = 0; // where the thread's table looks for it (probeHash)
};

// Up to this many slots a thread's table is kept sparse.
constexpr size_t kSparseSlots = 8192;

// A quick hash of a field's words that places them in a thread's table:
// its multiplications do not wait for one another, so that the many
// records whose text the table already holds pay less than the full hash,
// which is taken once for each text the table gains.
template <size_t W> uint32_t probeHash(const TWords<W>& t) {
    uint64_t h = t.length * kSeed;
#pragma GCC unroll 8
    for (size_t k = 0; k < W; ++k)
        h += (t.w[k] ^ (kTailMix * (k + 1))) * kWordMix;
    h ^= h >> 29;
    return static_cast<uint32_t>((h * kTailMix) >> 32);
}

// The texts of one thread's records: a table that grows as it fills. The
// records with the same text as the one before them are counted together,
// which spares them the hash and the table.
template <size_t W> class alignas(64) TTextCount {
  public:
    TTextCount(size_t field, size_t width)
        : field_(field), width_(width), reader_(field, width), table_(64) {}

    size_t field() const { return field_; }
    size_t span() const { return width_; }

    // A stretch of the chain starts, at place position of the chain.
    void startStretch(size_t, uint32_t position) {
        flush();
        position_ = position;
    }

    void add(const rec* r) {
        const char* text = reinterpret_cast<const char*>(r) + field_;
        ++total_;
        TWords<W> words;
        reader_.read(text, words);
        const uint32_t position = position_++;
        if (run_ > 0 && TFieldReader<W>::same(words, runWords_)) {
            ++run_;
            return;
        }
        flush();
        runText_ = text;
        runWords_ = words;
        runFirst_ = position;
        run_ = 1;
    }

    // Puts the last run in the table.
    void flush() {
        if (run_ == 0)
            return;
        // A small table is kept a quarter full, where most texts are found
        // at the first slot they look at; a large one up to two thirds.
        const size_t room =
            table_.size() < kSparseSlots ? table_.size() / 4 : table_.size() * 2 / 3;
        if (distinct_ + 1 > room)
            grow();
        const uint32_t probe = probeHash(runWords_);
        const size_t mask = table_.size() - 1;
        for (size_t i = probe & mask;; i = (i + 1) & mask) {
            TLocalSlot& s = table_[i];
            if (!s.text) {
                s = {runText_,  TFieldReader<W>::hash(runWords_),
                     run_,      static_cast<uint32_t>(runWords_.length),
                     runFirst_, probe};
                words_[i] = runWords_;
                ++distinct_;
                break;
            }
            if (s.probe == probe && TFieldReader<W>::same(words_[i], runWords_)) {
                s.count += run_;
                s.first = std::min(s.first, runFirst_);
                break;
            }
        }
        run_ = 0;
    }

    const std::vector<TLocalSlot>& table() const { return table_; }
    size_t distinct() const { return distinct_; }
    int32_t total() const { return total_; }

    // The table as the counts keep it, placed by the full hash.
    std::vector<TSlot> slots() const {
        std::vector<TSlot> slots(table_.size());
        const size_t mask = slots.size() - 1;
        for (const TLocalSlot& s : table_) {
            if (!s.text)
                continue;
            size_t i = s.hash & mask;
            while (slots[i].text)
                i = (i + 1) & mask;
            slots[i] = {s.text, s.hash, s.count, s.first};
        }
        return slots;
    }

  private:
    void grow() {
        std::vector<TLocalSlot> larger(table_.size() * 2);
        std::vector<TWords<W>> words(larger.size());
        const size_t mask = larger.size() - 1;
        for (size_t k = 0; k < table_.size(); ++k) {
            if (!table_[k].text)
                continue;
            size_t i = table_[k].probe & mask;
            while (larger[i].text)
                i = (i + 1) & mask;
            larger[i] = table_[k];
            words[i] = words_[k];
        }
        table_ = std::move(larger);
        words_ = std::move(words);
    }

    size_t field_, width_;
    TFieldReader<W> reader_;
    std::vector<TLocalSlot> table_;
    // The words of each slot's text, compared without reading the record.
    std::vector<TWords<W>> words_ = std::vector<TWords<W>>(64);
    size_t distinct_ = 0;
    int32_t total_ = 0;
    const char* runText_ = nullptr;
    TWords<W> runWords_{};
    int32_t run_ = 0;
    uint32_t runFirst_ = 0;
    uint32_t position_ = 0;
};

// Up to this many distinct texts over all threads, one thread merges the
// threads' tables into one; more are merged on every thread, each making
// the part of the result that the top bits of the hash choose.
constexpr size_t kMergeAlone = 32768;

// The threads' tables merged into one, or into parts by the top bits of
// the hash: then each thread first sorts its own table's texts by part,
// and each part is made from what the threads sorted into it.
template <class Count> class TTextMerge {
  public:
    TTextMerge(std::vector<Count>& counts, size_t width)
        : counts_(counts), width_(width), byPart_(counts.size()) {
        while ((size_t(1) << bits_) < counts.size())
            ++bits_;
        parts_.resize(size_t(1) << bits_);
        distinct_.assign(parts_.size(), 0);
    }

    // Whether one thread merges the tables into a single part.
    bool alone() const {
        size_t distinct = 0;
        for (const Count& c : counts_)
            distinct += c.distinct();
        return distinct <= kMergeAlone;
    }

    // Merges every table into the only part.
    void all() {
        size_t entries = 0;
        for (const Count& c : counts_)
            entries += c.distinct();
        std::vector<TSlot> table(tableSize(entries));
        for (const Count& c : counts_) {
            for (const TLocalSlot& s : c.table()) {
                if (s.text) {
                    distinct_[0] +=
                        addText(table, s.text, s.length, s.hash, s.count, s.first, width_);
                }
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
                distinct += addText(table, s.text, s.length, s.hash, s.count, s.first, width_);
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
    std::vector<Count>& counts_;
    size_t width_;
    std::vector<std::vector<std::vector<TLocalSlot>>> byPart_;
    unsigned bits_ = 0;
    std::vector<std::vector<TSlot>> parts_;
    std::vector<size_t> distinct_;
};

// The counts of a field too wide to be read as words, one text at a time.
void countWideTexts(size_t fieldOffset, size_t width, std::vector<TSlot>& table, size_t& distinct,
                    int32_t& total) {
    table.assign(16, TSlot{});
    uint32_t position = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        const char* text = reinterpret_cast<const char*>(r) + fieldOffset;
        const size_t length = strnlen(text, width);
        ++total;
        if ((distinct + 1) * 3 > table.size() * 2) {
            std::vector<TSlot> larger(table.size() * 2);
            for (const TSlot& s : table) {
                if (s.text) {
                    addText(larger, s.text, strnlen(s.text, width), s.hash, s.count, s.first,
                            width);
                }
            }
            table = std::move(larger);
        }
        distinct += addText(table, text, length, hashText(text, length), 1, position++, width);
    }
}

// The order of the editor's name list between two texts of records, each
// of the given length, from the first character where they differ: -1, 0
// (the same but for case) or 1.
int collate(const char* a, size_t aLength, const char* b, size_t bLength, size_t from,
            size_t width) {
    // A field is ended by a NUL unless it fills its whole width.
    char aCopy[kMostWords * 8 + 1], bCopy[kMostWords * 8 + 1];
    if (aLength >= width) {
        std::memcpy(aCopy, a, aLength);
        aCopy[aLength] = '\0';
        a = aCopy;
    }
    if (bLength >= width) {
        std::memcpy(bCopy, b, bLength);
        bCopy[bLength] = '\0';
        b = bCopy;
    }
    return stringCompare(a + from, b + from);
}

int collate(const TRun& a, const TRun& b, size_t width) {
    return collate(a.text, a.length, b.text, b.length, 0, width);
}

bool sameText(const TRun& a, const TRun& b) {
    return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

// The room of the runs of counts that ended, kept for the next counts: a
// count of a long chain in name order fills thousands of pages with runs,
// which the system would otherwise take back and clear again each time.
struct TSpareRuns {
    std::mutex lock;
    std::vector<std::vector<TRun>> kept;
};

// No more than this many stretches' room is kept.
constexpr size_t kMostSpareRuns = 256;

TSpareRuns& spareRuns() {
    // Never destroyed, so that counts that end at exit can still give back.
    static TSpareRuns* spare = new TSpareRuns;
    return *spare;
}

// Empty room for the runs of a stretch.
std::vector<TRun> takeRuns() {
    TSpareRuns& spare = spareRuns();
    {
        std::lock_guard<std::mutex> guard(spare.lock);
        if (!spare.kept.empty()) {
            std::vector<TRun> runs = std::move(spare.kept.back());
            spare.kept.pop_back();
            runs.clear();
            return runs;
        }
    }
    std::vector<TRun> runs;
    runs.reserve(kStretch);
    return runs;
}

void giveBackRuns(std::vector<std::vector<TRun>>& all) {
    TSpareRuns& spare = spareRuns();
    std::lock_guard<std::mutex> guard(spare.lock);
    for (std::vector<TRun>& runs : all) {
        if (spare.kept.size() >= kMostSpareRuns)
            break;
        if (runs.capacity() >= kStretch)
            spare.kept.push_back(std::move(runs));
    }
    all.clear();
}

// The texts of one thread's stretches of a chain that stands in name order,
// as runs of records with one text. Texts the same but for case may stand
// side by side in any order ("Abc", "ABC", "abc", "ABC"): a run whose text
// an earlier run among them has is counted there. Finding two texts out of
// order marks the chain as unordered, after which nothing more is kept.
template <size_t W> class alignas(64) TRunCount {
  public:
    TRunCount(size_t field, size_t width) : field_(field), width_(width), reader_(field, width) {}

    size_t field() const { return field_; }
    size_t span() const { return width_; }

    void startStretch(size_t stretch, uint32_t) {
        close();
        stretches_.emplace_back(stretch, takeRuns());
        tiesFrom_ = 0;
    }

    void add(const rec* r) {
        ++total_;
        if (!ordered_)
            return;
        const char* text = reinterpret_cast<const char*>(r) + field_;
        TWords<W> words;
        reader_.read(text, words);
        if (run_ > 0) {
            if (TFieldReader<W>::same(words, runWords_)) {
                ++run_;
                return;
            }
            const size_t from = TFieldReader<W>::firstDifference(runWords_, words);
            // Most neighbours differ in rank where their bytes first differ;
            // the others (a letter against its other case) are collated on.
            const uint16_t rankBefore = ranks_[static_cast<unsigned char>(runText_[from])];
            const uint16_t rank = ranks_[static_cast<unsigned char>(text[from])];
            const int order = rankBefore != rank ? (rankBefore < rank ? -1 : 1)
                                                 : collate(runText_, runWords_.length, text,
                                                           words.length, from, width_);
            close();
            if (order > 0) {
                ordered_ = false;
                return;
            }
            if (order < 0)
                tiesFrom_ = stretches_.back().second.size();
        }
        runText_ = text;
        runWords_ = words;
        run_ = 1;
    }

    // Puts the current run in its stretch.
    void close() {
        if (run_ == 0)
            return;
        std::vector<TRun>& runs = stretches_.back().second;
        const TRun run{runText_, run_, static_cast<uint32_t>(runWords_.length)};
        run_ = 0;
        for (size_t i = tiesFrom_; i < runs.size(); ++i) {
            if (sameText(runs[i], run)) {
                runs[i].count += run.count;
                return;
            }
        }
        runs.push_back(run);
    }

    bool ordered() const { return ordered_; }
    int32_t total() const { return total_; }
    std::vector<std::pair<size_t, std::vector<TRun>>>& stretches() { return stretches_; }

  private:
    size_t field_, width_;
    TFieldReader<W> reader_;
    std::vector<std::pair<size_t, std::vector<TRun>>> stretches_;
    // Where the runs of the texts the same as the current one but for case
    // begin in the current stretch.
    size_t tiesFrom_ = 0;
    bool ordered_ = true;
    int32_t total_ = 0;
    const char* runText_ = nullptr;
    TWords<W> runWords_{};
    int32_t run_ = 0;
    const uint16_t* ranks_ = collationRanks();
};

} // namespace

// Builds the counts of a field of W words.
struct TTextCountsBuilder {
    template <size_t W> static void table(TTextCounts& counts, size_t fieldOffset, size_t width) {
        std::vector<TTextCount<W>> tables(countThreads(), TTextCount<W>(fieldOffset, width));
        TTextMerge<TTextCount<W>> merge(tables, width);
        // Each count puts its last run in its table; once all have, the
        // tables are merged, on one thread or in parts on all of them.
        const size_t used = countChain(tables, [&](size_t t) { tables[t].flush(); });
        if (used > 1) {
            const auto threads = static_cast<unsigned>(tables.size());
            if (merge.alone()) {
                merge.all();
            } else {
                parallel::forEach(tables.size(), threads, [&](size_t t) { merge.scatter(t); });
                parallel::forEach(merge.parts().size(), threads, [&](size_t p) { merge.part(p); });
            }
        }
        for (const TTextCount<W>& t : tables)
            counts.total_ += t.total();
        if (used == 1) {
            tables[0].flush();
            counts.distinct_ = tables[0].distinct();
            counts.parts_.push_back(tables[0].slots());
            return;
        }
        counts.distinct_ = merge.distinct();
        if (merge.alone()) {
            merge.parts().resize(1);
        } else {
            counts.partShift_ = 32 - merge.bits();
        }
        counts.parts_ = std::move(merge.parts());
    }

    // The runs of every stretch of the chain, in chain order; false when
    // the chain does not stand in name order.
    template <size_t W> static bool runs(TTextCounts& counts, size_t fieldOffset, size_t width) {
        std::vector<TRunCount<W>> threads(countThreads(), TRunCount<W>(fieldOffset, width));
        countChain(threads, [&](size_t t) { threads[t].close(); });
        std::vector<std::pair<size_t, std::vector<TRun>>> stretches;
        counts.total_ = 0;
        for (TRunCount<W>& c : threads) {
            c.close();
            if (!c.ordered())
                return false;
            counts.total_ += c.total();
            for (auto& stretch : c.stretches()) {
                if (!stretch.second.empty())
                    stretches.push_back(std::move(stretch));
            }
        }
        std::sort(stretches.begin(), stretches.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::vector<TRun>>& all = counts.runs_;
        all.clear();
        all.reserve(stretches.size());
        for (auto& stretch : stretches)
            all.push_back(std::move(stretch.second));
        if (!joinStretches(all, width))
            return false;
        counts.runStarts_.clear();
        counts.runCount_ = 0;
        counts.distinct_ = 0;
        for (const std::vector<TRun>& v : all) {
            counts.runStarts_.push_back(counts.runCount_);
            counts.runCount_ += v.size();
            for (const TRun& run : v)
                counts.distinct_ += run.count > 0;
        }
        return true;
    }

    // Where two stretches meet, the texts the same but for case on both
    // sides are one group: each text of it is counted at its first run.
    // False when the stretches are out of order.
    static bool joinStretches(std::vector<std::vector<TRun>>& all, size_t width) {
        for (size_t b = 0; b + 1 < all.size(); ++b) {
            const int meet = collate(all[b].back(), all[b + 1].front(), width);
            if (meet > 0)
                return false;
            if (meet == 0)
                countOnce(groupAt(all, b + 1, width));
        }
        return true;
    }

    // The runs, in chain order, of the texts the same but for case as the
    // first of stretch s, around the start of that stretch.
    static std::vector<TRun*> groupAt(std::vector<std::vector<TRun>>& all, size_t s, size_t width) {
        const TRun key = all[s].front();
        auto inGroup = [&](const TRun& run) { return collate(run, key, width) == 0; };
        std::vector<TRun*> group;
        for (size_t p = s; p-- > 0;) {
            std::vector<TRun>& v = all[p];
            size_t i = v.size();
            while (i > 0 && inGroup(v[i - 1]))
                --i;
            for (size_t k = v.size(); k-- > i;)
                group.push_back(&v[k]);
            if (i > 0)
                break;
        }
        std::reverse(group.begin(), group.end());
        for (size_t p = s; p < all.size(); ++p) {
            std::vector<TRun>& v = all[p];
            size_t i = 0;
            for (; i < v.size() && inGroup(v[i]); ++i)
                group.push_back(&v[i]);
            if (i < v.size())
                break;
        }
        return group;
    }

    // Each text of a group counted at its first run; the later runs of it
    // hold 0.
    static void countOnce(const std::vector<TRun*>& group) {
        for (size_t j = 1; j < group.size(); ++j) {
            for (size_t k = 0; k < j; ++k) {
                if (sameText(*group[k], *group[j])) {
                    group[k]->count += group[j]->count;
                    group[j]->count = 0;
                    break;
                }
            }
        }
    }

    template <size_t W>
    static void build(TTextCounts& counts, size_t fieldOffset, size_t width, bool ordered) {
        if (ordered) {
            if (runs<W>(counts, fieldOffset, width))
                return;
            // Not in name order: counted in a table instead.
            counts = TTextCounts();
            counts.width_ = width;
        }
        table<W>(counts, fieldOffset, width);
    }
};

TTextCounts::~TTextCounts() {
    giveBackRuns(runs_);
}

int32_t TTextCounts::of(std::string_view text) const {
    if (!runs_.empty())
        return ofRuns(text);
    if (parts_.empty() || text.size() >= width_)
        return 0;
    const uint32_t hash =
        width_ > kMostWords * 8 ? hashText(text.data(), text.size()) : hashFieldText(text, width_);
    const size_t part = partShift_ >= 32 ? 0 : static_cast<size_t>(hash >> partShift_);
    const std::vector<TSlot>& table = parts_[part];
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& s = table[i];
        if (!s.text)
            return 0;
        if (s.hash == hash && holds(s, text.data(), text.size(), width_))
            return s.count;
    }
}

const TRun& TTextCounts::runAt(size_t index) const {
    const size_t stretch = static_cast<size_t>(
        std::upper_bound(runStarts_.begin(), runStarts_.end(), index) - runStarts_.begin() - 1);
    return runs_[stretch][index - runStarts_[stretch]];
}

int32_t TTextCounts::ofRuns(std::string_view text) const {
    if (text.size() >= width_ || text.find('\0') != std::string_view::npos)
        return 0;
    const std::string key(text);
    auto order = [&](const TRun& run) {
        return collate(run.text, run.length, key.c_str(), key.size(), 0, width_);
    };
    size_t low = 0, high = runCount_;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (order(runAt(middle)) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    int32_t count = 0;
    for (size_t i = low; i < runCount_; ++i) {
        const TRun& run = runAt(i);
        if (order(run) != 0)
            break;
        if (run.length == key.size() && std::memcmp(run.text, key.data(), key.size()) == 0)
            count += run.count;
    }
    return count;
}

std::vector<std::pair<std::string_view, int32_t>> TTextCounts::inChainOrder() const {
    std::vector<std::pair<std::string_view, int32_t>> texts;
    texts.reserve(distinct_);
    if (!runs_.empty()) {
        forEach([&](std::string_view text, int32_t count) { texts.emplace_back(text, count); });
        return texts;
    }
    std::vector<std::pair<uint32_t, const TSlot*>> slots;
    slots.reserve(distinct_);
    for (const std::vector<TSlot>& part : parts_) {
        for (const TSlot& s : part) {
            if (s.text)
                slots.emplace_back(s.first, &s);
        }
    }
    std::sort(slots.begin(), slots.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [first, s] : slots)
        texts.emplace_back(std::string_view(s->text, strnlen(s->text, width_)), s->count);
    return texts;
}

TTextCounts TTextCounts::build(size_t fieldOffset, size_t width, bool ordered) {
    TTextCounts counts;
    counts.width_ = width;
    switch ((width + 7) / 8) {
    case 1:
        TTextCountsBuilder::build<1>(counts, fieldOffset, width, ordered);
        break;
    case 2:
        TTextCountsBuilder::build<2>(counts, fieldOffset, width, ordered);
        break;
    case 3:
        TTextCountsBuilder::build<3>(counts, fieldOffset, width, ordered);
        break;
    case 4:
        TTextCountsBuilder::build<4>(counts, fieldOffset, width, ordered);
        break;
    case 5:
        TTextCountsBuilder::build<5>(counts, fieldOffset, width, ordered);
        break;
    case 6:
        TTextCountsBuilder::build<6>(counts, fieldOffset, width, ordered);
        break;
    case 7:
        TTextCountsBuilder::build<7>(counts, fieldOffset, width, ordered);
        break;
    case 8:
        TTextCountsBuilder::build<8>(counts, fieldOffset, width, ordered);
        break;
    default:
        counts.parts_.resize(1);
        countWideTexts(fieldOffset, width, counts.parts_[0], counts.distinct_, counts.total_);
        break;
    }
    return counts;
}

TTextCounts countByCity() {
    return TTextCounts::build(offsetof(rec, city), sizeof(rec::city));
}

TTextCounts countByName() {
    // The database keeps its records in name order, so a name's records
    // usually stand together in the chain.
    return TTextCounts::build(offsetof(rec, name), sizeof(rec::name), true);
}
