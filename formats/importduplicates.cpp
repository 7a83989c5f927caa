// Finding the records and the earlier rows that a row of a CSV import
// duplicates.
#include "formats/importduplicates.h"

#include "base/charset.h"
#include "datastore/referencetables.h"
#include "formats/importthreads.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace csvimport {

namespace {

// Letters with a capital and a small form are the same letter.
char foldedChar(char c) {
    return windowsUpperCase(c);
}

// A hash of texts, their bytes gathered eight at a time into a word that is
// then mixed, so that the mixing of one byte does not wait for the one
// before; each text ends with its length, which keeps them apart.
struct THasher {
    uint64_t h = 0xCBF29CE484222325ULL;
    void mix(uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    void add(const char* text, bool fold) {
        uint64_t w = 0;
        unsigned k = 0;
        size_t length = 0;
        for (; *text; ++text, ++length) {
            const char c = fold ? foldedChar(*text) : *text;
            w |= static_cast<uint64_t>(static_cast<unsigned char>(c)) << (8 * k);
            if (++k == 8) {
                mix(w);
                w = 0;
                k = 0;
            }
        }
        mix(w);
        mix(length + 0x1F);
    }
    void add(int value) { mix(static_cast<uint64_t>(value) + 2); }
};

TKeys keysOf(const char* name, const char* area, const char* prefix, const char* number,
             const char* city, int state) {
    TKeys k;
    THasher p;
    p.add(name, true);
    // Both keys begin with the folded name.
    THasher c = p;
    p.add(area, false);
    p.add(prefix, false);
    p.add(number, false);
    k.hasPhone = area[0] || prefix[0] || number[0];
    k.phone = p.h ^ 0x5555;
    c.add(city, true);
    c.add(state);
    k.place = c.h;
    return k;
}

bool equalFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (foldedChar(*a) != foldedChar(*b))
            return false;
    }
    return *a == *b;
}

// The rows that records from..to of the list duplicate, as pairs of row
// and record index. The keys of a group of records are made and their
// places in the index asked for before any is looked up.
std::vector<std::pair<uint32_t, size_t>> duplicatesIn(const TStagedRows& staged,
                                                      const TKeyIndex& index,
                                                      const std::vector<rec*>& records, size_t from,
                                                      size_t to) {
    std::vector<std::pair<uint32_t, size_t>> found;
    constexpr size_t kGroup = 16;
    TKeys keys[kGroup];
    for (size_t group = from; group < to; group += kGroup) {
        const size_t n = std::min(kGroup, to - group);
        for (size_t k = 0; k < n; ++k) {
            const rec* r = records[group + k];
            keys[k] =
                keysOf(r->name, r->phoneArea, r->phonePrefix, r->phoneNumber, r->city, r->state);
            if (keys[k].hasPhone)
                index.prefetch(keys[k].phone);
            index.prefetch(keys[k].place);
        }
        for (size_t k = 0; k < n; ++k) {
            const rec* r = records[group + k];
            forCandidates(index, keys[k], [&](uint32_t row) {
                if (sameBusiness(staged[row].identity(), identityOf(r)))
                    found.emplace_back(row, group + k);
            });
        }
    }
    return found;
}

} // namespace

TIdentity identityOf(const rec* r) {
    return {r->name, r->phoneArea, r->phonePrefix, r->phoneNumber, r->city, r->state};
}

bool sameBusiness(const TIdentity& a, const TIdentity& b) {
    if (!equalFolded(a.name, b.name))
        return false;
    const bool aPhone = a.area[0] || a.prefix[0] || a.number[0];
    if (aPhone && !std::strcmp(a.area, b.area) && !std::strcmp(a.prefix, b.prefix) &&
        !std::strcmp(a.number, b.number))
        return true;
    return equalFolded(a.city, b.city) && a.state == b.state;
}

void prepareIdentity(TStaged& s, const TRowValues& v) {
    s.name = v.text[kEntryName];
    s.area = v.has[kEntryPhoneArea] ? v.text[kEntryPhoneArea] : "";
    s.prefix = v.has[kEntryPhonePrefix] ? v.text[kEntryPhonePrefix] : "";
    s.number = v.has[kEntryPhoneNumber] ? v.text[kEntryPhoneNumber] : "";
    s.city = v.has[kEntryCity] ? v.text[kEntryCity] : "";
    s.state = v.has[kEntryState] ? getStateIDAbbr(v.text[kEntryState].c_str()) : -1;
    s.keys = keysOf(s.name.c_str(), s.area.c_str(), s.prefix.c_str(), s.number.c_str(),
                    s.city.c_str(), s.state);
}

void indexKeys(TKeyIndex& index, const TKeys& keys, uint32_t row) {
    if (keys.hasPhone)
        index.add(keys.phone, row);
    index.add(keys.place, row);
}

std::vector<rec*> firstDuplicates(const TStagedRows& staged, std::vector<rec*>& records) {
    std::vector<rec*> first(staged.size(), nullptr);
    records.clear();
    for (rec* r = recordList; r; r = r->next) {
        // Records of a loaded database lie side by side: the links a
        // little ahead are asked for early.
        __builtin_prefetch(reinterpret_cast<const char*>(r) + 24 * sizeof(rec) +
                           offsetof(rec, next));
        records.push_back(r);
    }
    TKeyIndex index;
    index.reserve(2 * staged.size());
    for (uint32_t i = 0; i < staged.size(); ++i) {
        if (staged[i].reason.empty())
            indexKeys(index, staged[i].keys, i);
    }
    if (index.empty())
        return first;
    const size_t total = records.size();
    const size_t threads = total < 65536 ? 1 : machineThreads();
    // Each thread finds the matches of its stretch; the stretches are in
    // list order, so the first match of a row is in the first stretch
    // that has one.
    std::vector<std::vector<std::pair<uint32_t, size_t>>> found(threads);
    onThreads(threads, [&](size_t t) {
        found[t] =
            duplicatesIn(staged, index, records, total * t / threads, total * (t + 1) / threads);
    });
    std::vector<size_t> at(staged.size(), SIZE_MAX);
    for (const auto& matches : found) {
        for (const auto& [row, i] : matches) {
            if (i < at[row]) {
                at[row] = i;
                first[row] = records[i];
            }
        }
    }
    return first;
}

} // namespace csvimport
