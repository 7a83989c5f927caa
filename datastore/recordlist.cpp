// The name order of recordList and its changes of many records at once.
#include "datastore/recordlist.h"

#include "base/parallel.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace {

enum TCharClass { kOther, kDigit, kLetter };

TCharClass classOf(signed char c) {
    if (c >= 'A' && c <= 'Z')
        return kLetter;
    if (c >= '0' && c <= '9')
        return kDigit;
    return kOther;
}

signed char folded(char c) {
    signed char s = static_cast<signed char>(c);
    return (s >= 'a' && s <= 'z') ? static_cast<signed char>(s - 0x20) : s;
}

// The rank of each byte in the collation: a letter and its small form share
// one rank, and comparing ranks gives the result of comparing the characters
// by their rules. Rank 0 is the end of a text.
struct TCollationRanks {
    uint16_t rank[256];
    TCollationRanks() {
        for (int byte = 0; byte < 256; ++byte) {
            const signed char c = folded(static_cast<char>(byte));
            // Other characters by their signed value, then digits, then
            // letters: three bands of 256.
            rank[byte] = static_cast<uint16_t>(classOf(c) * 256 + (c + 128) + 1);
        }
        rank[0] = 0;
    }
};

const TCollationRanks collation;

// Runs job(t) for every t below jobs, side by side on up to as many
// threads as the process may use (job 0 perhaps on the calling thread).
template <class Job> void onThreads(size_t jobs, Job job) {
    parallel::forEach(jobs, parallel::threadCount(static_cast<unsigned>(jobs)), job);
}

// The first index from at on whose record does not sort before r, found by
// galloping from at and then halving.
size_t placeFrom(const std::vector<rec*>& records, size_t at, const rec* r) {
    const size_t n = records.size();
    auto before = [&](size_t k) { return stringCompare(records[k]->name, r->name) == -1; };
    size_t step = 1;
    while (at + step <= n && before(at + step - 1))
        step *= 2;
    size_t lo = at + step / 2;
    size_t hi = at + step <= n ? at + step - 1 : n;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (before(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

bool beforeByName(const rec* a, const rec* b) {
    return stringCompare(a->name, b->name) < 0;
}

} // namespace

const uint16_t* collationRanks() {
    return collation.rank;
}

int16_t stringCompare(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // Equal bytes rank equal: names that share a long beginning skip it fast.
    while (*x == *y && *x) {
        ++x;
        ++y;
    }
    // The end of a text ranks below every character, so a proper prefix
    // sorts first.
    for (;; ++x, ++y) {
        const uint16_t rx = collation.rank[*x];
        const uint16_t ry = collation.rank[*y];
        if (rx != ry)
            return rx < ry ? -1 : 1;
        if (rx == 0)
            return 0;
    }
}

bool recordsInNameOrder(const std::vector<rec*>& records, size_t threads) {
    const size_t pairs = records.size() > 1 ? records.size() - 1 : 0;
    const size_t pieces = pairs < 65536 ? 1 : std::max<size_t>(threads, 1);
    std::vector<char> ordered(pieces, 1);
    auto check = [&](size_t piece) {
        const size_t from = pairs * piece / pieces, to = pairs * (piece + 1) / pieces;
        for (size_t i = from; i < to; ++i) {
            if (stringCompare(records[i]->name, records[i + 1]->name) == 1) {
                ordered[piece] = 0;
                return;
            }
        }
    };
    onThreads(pieces, check);
    return std::find(ordered.begin(), ordered.end(), 0) == ordered.end();
}

void sortRecordsByName(std::vector<rec*>& v, size_t threads) {
    const size_t n = v.size();
    // A power of two, so that the stretches merge in pairs.
    size_t pieces = 1;
    while (n >= 8192 && pieces * 2 <= threads)
        pieces *= 2;
    auto bound = [&](size_t i) { return static_cast<std::ptrdiff_t>(n * i / pieces); };
    onThreads(pieces, [&](size_t t) {
        std::stable_sort(v.begin() + bound(t), v.begin() + bound(t + 1), beforeByName);
    });
    std::vector<rec*> merged(n);
    for (size_t width = 1; width < pieces; width *= 2) {
        onThreads(pieces / (2 * width), [&](size_t g) {
            const size_t first = 2 * width * g;
            std::merge(v.begin() + bound(first), v.begin() + bound(first + width),
                       v.begin() + bound(first + width), v.begin() + bound(first + 2 * width),
                       merged.begin() + bound(first), beforeByName);
        });
        v.swap(merged);
    }
}

void mergeRecordsInNameOrder(const std::vector<rec*>& added, const std::vector<rec*>& records,
                             size_t threads) {
    if (added.empty())
        return;
    // Inserted one by one, a later record goes before an earlier one of an
    // equal name: sorted stably from the last, they stand in that order.
    std::vector<rec*> sorted(added.rbegin(), added.rend());
    sortRecordsByName(sorted, threads);
    // Each new record goes before the first record that does not sort
    // before it. The places come in list order and lie close together, so
    // each is found by galloping from the last one, which reads only
    // records near it; stretches of the new records find theirs on
    // several threads, each from the place of its first.
    const size_t n = records.size(), m = sorted.size();
    std::vector<size_t> places(m);
    const size_t stretches = m < 4096 ? 1 : std::max<size_t>(threads, 1);
    onThreads(stretches, [&](size_t t) {
        size_t at = 0;
        for (size_t k = m * t / stretches; k < m * (t + 1) / stretches; ++k) {
            at = placeFrom(records, at, sorted[k]);
            places[k] = at;
        }
    });
    // Only the records beside a place are relinked.
    size_t at = 0;
    rec* last = nullptr; // the new record linked last, at place at
    for (size_t k = 0; k < m; ++k) {
        rec* r = sorted[k];
        const size_t lo = places[k];
        if (lo != at || !last) {
            // The first new record at this place follows the record before it.
            if (lo == 0) {
                recordList = r;
            } else {
                records[lo - 1]->next = r;
            }
        } else {
            last->next = r;
        }
        r->next = lo < n ? records[lo] : nullptr;
        last = r;
        at = lo;
    }
}

void removeRecords(const std::vector<rec*>& added) {
    const std::unordered_set<const rec*> set(added.begin(), added.end());
    rec** link = &recordList;
    while (rec* r = *link) {
        if (set.count(r)) {
            *link = r->next;
        } else {
            link = &r->next;
        }
    }
    for (rec* r : added)
        releaseRecord(r);
}
