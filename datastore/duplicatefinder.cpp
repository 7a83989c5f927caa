// The finder of likely duplicates: keys per record, blocks of equal keys
// joined in a union-find, and similar names compared within a place.
#include "datastore/duplicatefinder.h"

#include "base/parallel.h"
#include "datastore/recordlist.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// --- Characters ----------------------------------------------------------

// The capital of a letter of the Windows character set; other characters
// as they are.
unsigned char capitalOf(unsigned char c) {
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

bool isLetterOrDigit(unsigned char c) {
    c = capitalOf(c);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c >= 0xC0 && c <= 0xDF && c != 0xD7)
        return true;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}

bool isApostrophe(unsigned char c) {
    return c == '\'' || c == 0x92;
}

// --- Names ---------------------------------------------------------------

struct TWord {
    std::string text;
    bool afterComma = false;
};

std::vector<TWord> splitWords(const char* name) {
    std::vector<TWord> words;
    std::string word;
    bool comma = false;
    auto flush = [&] {
        if (!word.empty()) {
            words.push_back({word, comma});
            word.clear();
            comma = false;
        }
    };
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (isLetterOrDigit(c)) {
            word += static_cast<char>(capitalOf(c));
        } else if (!isApostrophe(c)) {
            flush();
            if (c == ',')
                comma = true;
            if (c == '&') {
                words.push_back({"AND", comma});
                comma = false;
            }
        }
    }
    flush();
    return words;
}

bool isCompanySuffix(const std::string& word) {
    return word == "INC" || word == "LLC" || word == "LTD" || word == "CO";
}

// The words of a name without the article and the company suffix.
std::vector<TWord> nameWords(const char* name) {
    std::vector<TWord> words = splitWords(name);
    bool changed = true;
    while (changed && words.size() > 1) {
        changed = false;
        if (isCompanySuffix(words.back().text) ||
            (words.back().text == "THE" && words.back().afterComma)) {
            words.pop_back();
            changed = true;
        }
    }
    if (words.size() > 1 && words.front().text == "THE")
        words.erase(words.begin());
    return words;
}

std::string cityKey(const char* city) {
    std::string_view text(city);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        key += static_cast<char>(capitalOf(static_cast<unsigned char>(c)));
    return key;
}

// --- Keys ----------------------------------------------------------------

// A 64-bit hash of bytes, eight at a time; never 0, which marks "no key".
uint64_t hashBytes(std::string_view bytes, uint64_t seed = 0x9E3779B97F4A7C15ULL) {
    uint64_t h = seed ^ (bytes.size() * 0xFF51AFD7ED558CCDULL);
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, bytes.data() + i, 8);
        h = (h ^ chunk) * 0x9FB21C651E98DF25ULL;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
    return h ? h : 1;
}

uint64_t combine(uint64_t a, uint64_t b) {
    return hashBytes(std::string_view(reinterpret_cast<const char*>(&b), sizeof b), a);
}

// The key of a complete number (all three parts present), else 0.
uint64_t phoneKey(const char* area, const char* prefix, const char* number) {
    if (!area[0] || !prefix[0] || !number[0])
        return 0;
    char text[16];
    size_t n = 0;
    for (const char* part : {area, prefix, number}) {
        for (const char* c = part; *c && n + 1 < sizeof text; ++c)
            text[n++] = *c;
        text[n++] = '-';
    }
    return hashBytes(std::string_view(text, n));
}

// Open addressing from a key to the first record that had it.
class TKeyTable {
  public:
    explicit TKeyTable(size_t count) {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity <<= 1;
        keys_.assign(capacity, 0);
        firsts_.assign(capacity, 0);
        mask_ = capacity - 1;
    }
    void clear() { std::fill(keys_.begin(), keys_.end(), 0); }
    // The first record of key, or index when it is the first.
    uint32_t firstOf(uint64_t key, uint32_t index) {
        size_t at = key & mask_;
        while (keys_[at] != 0) {
            if (keys_[at] == key)
                return firsts_[at];
            at = (at + 1) & mask_;
        }
        keys_[at] = key;
        firsts_[at] = index;
        return index;
    }
    // The first record of key, or -1.
    int64_t find(uint64_t key) const {
        for (size_t at = key & mask_; keys_[at] != 0; at = (at + 1) & mask_) {
            if (keys_[at] == key)
                return firsts_[at];
        }
        return -1;
    }

  private:
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> firsts_;
    size_t mask_ = 0;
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

// Links the records of equal nonzero keys; keyOf gives a record's key.
// The links of one kind: pairs of records, and the reason they share.
using TPairs = std::vector<std::pair<uint32_t, uint32_t>>;

void applyPairs(const std::vector<TPairs>& parts, uint8_t reason, TLinks& links) {
    for (const TPairs& pairs : parts) {
        for (auto [a, b] : pairs)
            links.link(a, b, reason);
    }
}

// The part of the work a key falls to: each thread keeps a table of its
// own keys, small enough to stay near its cache.
size_t partOf(uint64_t key, size_t parts) {
    return static_cast<size_t>((key >> 32) % parts);
}

// The records of each part, in record order, by their nonzero keys.
std::vector<std::vector<uint32_t>> splitByPart(const std::vector<uint64_t>& keys, size_t parts) {
    std::vector<uint32_t> sizes(parts, 0);
    for (uint64_t key : keys) {
        if (key)
            ++sizes[partOf(key, parts)];
    }
    std::vector<std::vector<uint32_t>> lists(parts);
    for (size_t p = 0; p < parts; ++p)
        lists[p].reserve(sizes[p]);
    for (uint32_t i = 0; i < keys.size(); ++i) {
        if (keys[i])
            lists[partOf(keys[i], parts)].push_back(i);
    }
    return lists;
}

// Links the records of equal nonzero keys, where accept(first, other)
// agrees; with probes, also each record whose probe is another's key.
template <class Accept>
void linkEqualKeys(const std::vector<uint64_t>& keys, const std::vector<uint64_t>* probes,
                   uint8_t reason, unsigned threads, TLinks& links, Accept accept) {
    const size_t parts = threads;
    std::vector<TPairs> found(parts);
    const std::vector<std::vector<uint32_t>> lists = splitByPart(keys, parts);
    const std::vector<std::vector<uint32_t>> probeLists =
        probes ? splitByPart(*probes, parts) : std::vector<std::vector<uint32_t>>(parts);
    parallel::forEach(parts, threads, [&](size_t p) {
        TKeyTable table(lists[p].size());
        for (uint32_t i : lists[p]) {
            const uint32_t first = table.firstOf(keys[i], i);
            if (first != i && accept(first, i))
                found[p].emplace_back(first, i);
        }
        for (uint32_t i : probeLists[p]) {
            const int64_t first = table.find((*probes)[i]);
            if (first >= 0 && static_cast<uint32_t>(first) != i)
                found[p].emplace_back(static_cast<uint32_t>(first), i);
        }
    });
    applyPairs(found, reason, links);
}

// Records are folded in pieces of this many, each piece on one thread.
constexpr size_t kFoldPiece = 16384;

// What the finder keeps of each record while it works.
struct TFolded {
    std::vector<rec*> records;
    std::vector<std::string> names; // the folded names of each piece, one after the other
    std::vector<uint32_t> offsets;  // where each begins in its piece's names
    std::vector<uint8_t> lengths;
    std::vector<uint64_t> places; // city and state, 0 without a city
    std::string_view name(size_t i) const {
        return std::string_view(names[i / kFoldPiece]).substr(offsets[i], lengths[i]);
    }
};

// The keys of the links by equal values, one per record (0: none).
struct TKeys {
    std::vector<uint64_t> name, words, phone, fax, address;
    explicit TKeys(size_t count)
        : name(count), words(count), phone(count), fax(count), address(count) {}
};

uint64_t placeKey(const rec* r) {
    const std::string city = cityKey(r->city);
    if (city.empty())
        return 0;
    return combine(hashBytes(city), static_cast<uint64_t>(r->state) + 0x10000);
}

// The characters a text holds, one bit each (some characters share a
// bit): texts whose sets differ in more than four bits are more than two
// edits apart.
uint64_t characterMask(std::string_view text) {
    uint64_t mask = 0;
    for (char c : text)
        mask |= uint64_t(1) << (static_cast<unsigned char>(c) % 64);
    return mask;
}

// How many of each sixteenth of the characters a text holds (by their
// code modulo 16, at most 15 each), four bits a count: each edit changes
// the counts by at most two in all.
uint64_t characterCounts(std::string_view text) {
    uint64_t counts = 0;
    for (char c : text) {
        const unsigned shift = (static_cast<unsigned char>(c) % 16) * 4;
        if (((counts >> shift) & 0xF) != 0xF)
            counts += uint64_t(1) << shift;
    }
    return counts;
}

int countDistance(uint64_t a, uint64_t b) {
    int distance = 0;
    for (unsigned shift = 0; shift < 64; shift += 4) {
        const int x = static_cast<int>((a >> shift) & 0xF);
        const int y = static_cast<int>((b >> shift) & 0xF);
        distance += x > y ? x - y : y - x;
    }
    return distance;
}

struct TSimilarEntry {
    uint64_t mask;
    uint64_t counts;
    uint32_t index;
    uint16_t bucket;
    uint8_t length;
    uint64_t place;
};

bool sameBucket(const TSimilarEntry& a, const TSimilarEntry& b) {
    return a.place == b.place && a.bucket == b.bucket;
}

uint16_t bucketOf(std::string_view name, bool byEnd) {
    const auto first = static_cast<unsigned char>(byEnd ? name[name.size() - 2] : name[0]);
    const auto second = static_cast<unsigned char>(byEnd ? name.back() : name[1]);
    return static_cast<uint16_t>(first << 8 | second);
}

// Compares the names of one place that share their first two (or last
// two) characters, each with those at most two characters longer. Two
// names are compared when an edit leaves one end of them alone.
void compareBuckets(std::vector<TSimilarEntry>& entries, const TFolded& folded, TPairs& found) {
    std::sort(entries.begin(), entries.end(), [](const TSimilarEntry& a, const TSimilarEntry& b) {
        if (a.place != b.place)
            return a.place < b.place;
        if (a.bucket != b.bucket)
            return a.bucket < b.bucket;
        return a.length != b.length ? a.length < b.length : a.index < b.index;
    });
    for (size_t a = 0; a < entries.size(); ++a) {
        const TSimilarEntry& x = entries[a];
        for (size_t b = a + 1;
             b < entries.size() && sameBucket(x, entries[b]) && entries[b].length <= x.length + 2;
             ++b) {
            const TSimilarEntry& y = entries[b];
            if (__builtin_popcountll(x.mask ^ y.mask) > 4 || countDistance(x.counts, y.counts) > 4)
                continue;
            if (similarFoldedNames(folded.name(x.index), folded.name(y.index)))
                found.emplace_back(x.index, y.index);
        }
    }
}

void linkSimilarNames(const TFolded& folded, unsigned threads, TLinks& links) {
    const size_t parts = size_t(threads) * 4;
    std::vector<TPairs> found(parts);
    const std::vector<std::vector<uint32_t>> lists = splitByPart(folded.places, parts);
    parallel::forEach(parts, threads, [&](size_t p) {
        std::vector<TSimilarEntry> entries;
        for (int byEnd = 0; byEnd < 2; ++byEnd) {
            entries.clear();
            for (uint32_t i : lists[p]) {
                const std::string_view name = folded.name(i);
                if (name.size() < 4 || name.size() > 255)
                    continue;
                entries.push_back({characterMask(name), characterCounts(name), i,
                                   bucketOf(name, byEnd != 0), static_cast<uint8_t>(name.size()),
                                   folded.places[i]});
            }
            compareBuckets(entries, folded, found[p]);
        }
    });
    applyPairs(found, kSimilarName, links);
}

std::string joinWords(const std::vector<TWord>& words) {
    std::string text;
    for (const TWord& w : words)
        text += w.text;
    return text;
}

std::string sortedWords(std::vector<TWord> words) {
    std::sort(words.begin(), words.end(),
              [](const TWord& a, const TWord& b) { return a.text < b.text; });
    std::string text;
    for (const TWord& w : words) {
        if (!text.empty())
            text += ' ';
        text += w.text;
    }
    return text;
}

uint64_t addressKey(const rec* r) {
    const std::string address = foldAddress(r->address1);
    const std::string zip = zipKey(r->zip);
    if (address.empty() || zip.empty())
        return 0;
    return combine(hashBytes(address), hashBytes(zip));
}

// The keys of record i and its folded name, appended to names.
void foldRecord(const rec* r, size_t i, std::string& names, TFolded& folded, TKeys& keys) {
    const std::vector<TWord> words = nameWords(r->name);
    std::string name = joinWords(words);
    // A name of only "and"s can outgrow what a length holds; its start is
    // enough to compare.
    name.resize(std::min<size_t>(name.size(), 255));
    folded.offsets[i] = static_cast<uint32_t>(names.size());
    folded.lengths[i] = static_cast<uint8_t>(name.size());
    names += name;
    const uint64_t place = placeKey(r);
    folded.places[i] = place;
    if (place && !name.empty()) {
        keys.name[i] = combine(hashBytes(name), place);
        if (words.size() > 1)
            keys.words[i] = combine(hashBytes(sortedWords(words), 0x5EED), place);
    }
    keys.phone[i] = phoneKey(r->phoneArea, r->phonePrefix, r->phoneNumber);
    keys.fax[i] = phoneKey(r->faxArea, r->faxPrefix, r->faxNumber);
    keys.address[i] = addressKey(r);
}

// Folds every record, in pieces on the threads.
void foldRecords(TFolded& folded, TKeys& keys, unsigned threads) {
    const size_t count = folded.records.size();
    const size_t pieces = (count + kFoldPiece - 1) / kFoldPiece;
    folded.offsets.assign(count, 0);
    folded.lengths.assign(count, 0);
    folded.places.assign(count, 0);
    folded.names.assign(pieces, std::string());
    parallel::forEach(pieces, threads, [&](size_t p) {
        for (size_t i = p * kFoldPiece; i < std::min(count, (p + 1) * kFoldPiece); ++i)
            foldRecord(folded.records[i], i, folded.names[p], folded, keys);
        folded.names[p].shrink_to_fit();
    });
}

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
    return joinWords(nameWords(name));
}

std::string businessNameWords(const char* name) {
    return sortedWords(nameWords(name));
}

std::string foldAddress(const char* address) {
    std::string folded;
    for (const char* p = address; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (isLetterOrDigit(c))
            folded += static_cast<char>(capitalOf(c));
    }
    return folded;
}

std::string zipKey(const char* zip) {
    const std::string_view text(zip);
    if (text.size() >= 5 &&
        std::all_of(text.begin(), text.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(text.substr(0, 5));
    return foldAddress(zip);
}

int boundedEditDistance(std::string_view a, std::string_view b, int limit) {
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    if (std::abs(la - lb) > limit || la > 255 || lb > 255 || limit < 0)
        return a == b ? 0 : limit + 1;
    // Three rows of the table of the optimal string alignment distance,
    // only within limit of the diagonal: a cell further off is above limit.
    const int far = limit + 1;
    std::array<int, 257> before{}, previous{}, current{};
    for (int j = 0; j <= lb; ++j)
        previous[static_cast<size_t>(j)] = std::min(j, far);
    for (int i = 1; i <= la; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(lb, i + limit);
        current.fill(far);
        current[0] = std::min(i, far);
        int rowBest = current[0];
        for (int j = from; j <= to; ++j) {
            const auto uj = static_cast<size_t>(j);
            const char ai = a[static_cast<size_t>(i - 1)];
            const int cost = ai == b[uj - 1] ? 0 : 1;
            int d = std::min({previous[uj] + 1, current[uj - 1] + 1, previous[uj - 1] + cost});
            if (i > 1 && j > 1 && ai == b[uj - 2] && a[static_cast<size_t>(i - 2)] == b[uj - 1])
                d = std::min(d, before[uj - 2] + 1);
            current[uj] = std::min(d, far);
            rowBest = std::min(rowBest, current[uj]);
        }
        if (rowBest > limit)
            return far;
        before = previous;
        previous = current;
    }
    return std::min(previous[static_cast<size_t>(lb)], far);
}

bool similarFoldedNames(std::string_view a, std::string_view b) {
    if (a == b)
        return false;
    auto digits = [](std::string_view text) {
        std::string d;
        for (char c : text) {
            if (c >= '0' && c <= '9')
                d += c;
        }
        return d;
    };
    if (digits(a) != digits(b))
        return false;
    const size_t shorter = std::min(a.size(), b.size());
    const int distance = boundedEditDistance(a, b, 2);
    return (distance == 1 && shorter >= 4) || (distance == 2 && shorter >= 8);
}

std::vector<TDuplicateGroup> findDuplicateGroups() {
    TFolded folded;
    size_t listed = 0;
    for (const rec* r = recordList; r; r = r->next)
        ++listed;
    folded.records.reserve(listed);
    for (rec* r = recordList; r; r = r->next)
        folded.records.push_back(r);
    const size_t count = folded.records.size();
    const unsigned threads = count < 65536 ? 1 : parallel::threadCount();
    TLinks links(count);
    {
        TKeys keys(count);
        foldRecords(folded, keys, threads);
        auto any = [](uint32_t, uint32_t) { return true; };
        linkEqualKeys(keys.phone, &keys.fax, kSamePhone, threads, links, any);
        linkEqualKeys(keys.name, nullptr, kSameName, threads, links, any);
        // The same words in the same order are the same name.
        linkEqualKeys(keys.words, nullptr, kSimilarName, threads, links,
                      [&](uint32_t a, uint32_t b) { return folded.name(a) != folded.name(b); });
        linkEqualKeys(keys.address, nullptr, kSameAddress, threads, links, any);
    }
    linkSimilarNames(folded, threads, links);

    std::vector<TDuplicateGroup> groups;
    std::vector<uint32_t> firstIndex;
    std::vector<int32_t> groupOfRoot(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        if (!links.reasons(i))
            continue;
        const uint32_t root = links.root(i);
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
            firstIndex.push_back(i);
        }
        TDuplicateGroup& g = groups[static_cast<size_t>(groupOfRoot[root])];
        g.records.push_back(folded.records[i]);
        g.reasons |= links.reasons(i);
    }
    std::vector<uint32_t> order(groups.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const TDuplicateGroup& a = groups[x];
        const TDuplicateGroup& b = groups[y];
        if (strength(a.reasons) != strength(b.reasons))
            return strength(a.reasons) < strength(b.reasons);
        const int16_t byName = stringCompare(a.records.front()->name, b.records.front()->name);
        return byName != 0 ? byName < 0 : firstIndex[x] < firstIndex[y];
    });
    std::vector<TDuplicateGroup> sorted;
    sorted.reserve(groups.size());
    for (uint32_t i : order)
        sorted.push_back(std::move(groups[i]));
    return sorted;
}
