// The finder of likely duplicates: keys per record, blocks of equal keys
// joined in a union-find, and similar names compared within a place.
#include "datastore/duplicatefinder.h"

#include "datastore/recordlist.h"

#include <algorithm>
#include <array>
#include <bit>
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
    const int n = std::snprintf(text, sizeof text, "%s-%s-%s", area, prefix, number);
    return hashBytes(std::string_view(text, static_cast<size_t>(n)));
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
template <class KeyOf>
void linkEqualKeys(TKeyTable& table, size_t count, TLinks& links, uint8_t reason, KeyOf keyOf) {
    table.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t key = keyOf(i);
        if (key)
            links.link(table.firstOf(key, i), i, reason);
    }
}

// What the finder keeps of each record while it works.
struct TFolded {
    std::vector<rec*> records;
    std::string names;             // the folded names, one after the other
    std::vector<uint32_t> offsets; // where each begins; one more at the end
    std::vector<uint64_t> places;  // city and state, 0 without a city
    std::string_view name(size_t i) const {
        return std::string_view(names).substr(offsets[i], offsets[i + 1] - offsets[i]);
    }
};

uint64_t placeKey(const rec* r) {
    const std::string city = cityKey(r->city);
    if (city.empty())
        return 0;
    return combine(hashBytes(city), static_cast<uint64_t>(r->state) + 0x10000);
}

// The characters a text holds, one bit each (some letters share a bit):
// texts whose sets differ in more than four bits are more than two edits
// apart.
uint64_t characterMask(std::string_view text) {
    uint64_t mask = 0;
    for (char c : text)
        mask |= uint64_t(1) << (static_cast<unsigned char>(c) % 64);
    return mask;
}

struct TSimilarEntry {
    uint64_t place;
    uint64_t mask;
    uint32_t index;
    uint8_t bucket;
    uint8_t length;
};

bool sameBucket(const TSimilarEntry& a, const TSimilarEntry& b) {
    return a.place == b.place && a.bucket == b.bucket;
}

// Compares the names of one place that share their first (or last)
// character, each with those at most two characters longer.
void linkSimilarNames(const TFolded& folded, TLinks& links, bool byLast) {
    std::vector<TSimilarEntry> entries;
    for (size_t i = 0; i < folded.records.size(); ++i) {
        const std::string_view name = folded.name(i);
        if (!folded.places[i] || name.size() < 4 || name.size() > 255)
            continue;
        entries.push_back({folded.places[i], characterMask(name), static_cast<uint32_t>(i),
                           static_cast<uint8_t>(byLast ? name.back() : name.front()),
                           static_cast<uint8_t>(name.size())});
    }
    std::sort(entries.begin(), entries.end(), [](const TSimilarEntry& a, const TSimilarEntry& b) {
        if (a.place != b.place)
            return a.place < b.place;
        if (a.bucket != b.bucket)
            return a.bucket < b.bucket;
        return a.length != b.length ? a.length < b.length : a.index < b.index;
    });
    for (size_t a = 0; a < entries.size(); ++a) {
        const TSimilarEntry& x = entries[a];
        for (size_t b = a + 1; b < entries.size() && sameBucket(x, entries[b]) &&
                               entries[b].length <= x.length + 2;
             ++b) {
            const TSimilarEntry& y = entries[b];
            if (std::popcount(x.mask ^ y.mask) > 4)
                continue;
            if (similarFoldedNames(folded.name(x.index), folded.name(y.index)))
                links.link(x.index, y.index, kSimilarName);
        }
    }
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

// The folded names and places, with the links of the same name and of the
// same words in another order.
void foldAndLinkNames(TFolded& folded, TKeyTable& table, TLinks& links) {
    const size_t count = folded.records.size();
    std::vector<uint64_t> nameKeys(count, 0);
    std::vector<uint64_t> wordKeys(count, 0);
    folded.offsets.reserve(count + 1);
    folded.places.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const rec* r = folded.records[i];
        const std::vector<TWord> words = nameWords(r->name);
        const std::string name = joinWords(words);
        folded.offsets.push_back(static_cast<uint32_t>(folded.names.size()));
        folded.names += name;
        const uint64_t place = placeKey(r);
        folded.places.push_back(place);
        if (!place || name.empty())
            continue;
        nameKeys[i] = combine(hashBytes(name), place);
        if (words.size() > 1)
            wordKeys[i] = combine(hashBytes(sortedWords(words), 0x5EED), place);
    }
    folded.offsets.push_back(static_cast<uint32_t>(folded.names.size()));
    linkEqualKeys(table, count, links, kSameName, [&](uint32_t i) { return nameKeys[i]; });
    table.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!wordKeys[i])
            continue;
        const uint32_t first = table.firstOf(wordKeys[i], i);
        // The same words in the same order are the same name.
        if (first != i && folded.name(first) != folded.name(i))
            links.link(first, i, kSimilarName);
    }
}

void linkPhones(const std::vector<rec*>& records, TKeyTable& table, TLinks& links) {
    linkEqualKeys(table, records.size(), links, kSamePhone, [&](uint32_t i) {
        const rec* r = records[i];
        return phoneKey(r->phoneArea, r->phonePrefix, r->phoneNumber);
    });
    // One record's fax is the other's phone: the table still holds the
    // first record of every phone.
    for (uint32_t i = 0; i < records.size(); ++i) {
        const rec* r = records[i];
        const uint64_t fax = phoneKey(r->faxArea, r->faxPrefix, r->faxNumber);
        if (!fax)
            continue;
        const int64_t first = table.find(fax);
        if (first >= 0)
            links.link(static_cast<uint32_t>(first), i, kSamePhone);
    }
}

void linkAddresses(const std::vector<rec*>& records, TKeyTable& table, TLinks& links) {
    linkEqualKeys(table, records.size(), links, kSameAddress, [&](uint32_t i) -> uint64_t {
        const rec* r = records[i];
        const std::string address = foldAddress(r->address1);
        const std::string zip = zipKey(r->zip);
        if (address.empty() || zip.empty())
            return 0;
        return combine(hashBytes(address), hashBytes(zip));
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
    for (auto [bit, words] : {std::pair{kSamePhone, "same phone"}, std::pair{kSameName, "same name"},
                              std::pair{kSameAddress, "same address"},
                              std::pair{kSimilarName, "similar name"}}) {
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
    if (text.size() >= 5 && std::all_of(text.begin(), text.begin() + 5,
                                         [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(text.substr(0, 5));
    return foldAddress(zip);
}

int boundedEditDistance(std::string_view a, std::string_view b, int limit) {
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    if (std::abs(la - lb) > limit || la > 255 || lb > 255)
        return a == b ? 0 : limit + 1;
    // Three rows of the table of the optimal string alignment distance.
    std::array<int, 257> before{}, previous{}, current{};
    for (int j = 0; j <= lb; ++j)
        previous[static_cast<size_t>(j)] = j;
    for (int i = 1; i <= la; ++i) {
        current[0] = i;
        int rowBest = i;
        for (int j = 1; j <= lb; ++j) {
            const auto uj = static_cast<size_t>(j);
            const int cost = a[static_cast<size_t>(i - 1)] == b[uj - 1] ? 0 : 1;
            int d = std::min({previous[uj] + 1, current[uj - 1] + 1, previous[uj - 1] + cost});
            if (i > 1 && j > 1 && a[static_cast<size_t>(i - 1)] == b[uj - 2] &&
                a[static_cast<size_t>(i - 2)] == b[uj - 1])
                d = std::min(d, before[uj - 2] + 1);
            current[uj] = d;
            rowBest = std::min(rowBest, d);
        }
        if (rowBest > limit)
            return limit + 1;
        before = previous;
        previous = current;
    }
    return std::min(previous[static_cast<size_t>(lb)], limit + 1);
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
    for (rec* r = recordList; r; r = r->next)
        folded.records.push_back(r);
    const size_t count = folded.records.size();
    TLinks links(count);
    {
        TKeyTable table(count);
        linkPhones(folded.records, table, links);
        foldAndLinkNames(folded, table, links);
        linkAddresses(folded.records, table, links);
    }
    linkSimilarNames(folded, links, false);
    linkSimilarNames(folded, links, true);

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
