// The duplicates of a CSV import: the keys and the identity of a business,
// the rows on their way in with theirs, an index of rows by key, and the
// first record of the list that each row duplicates.
#pragma once

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "formats/csvreader.h"
#include "formats/importrows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace csvimport {

// The keys of a business: its name regardless of case with its phone
// (only when it has one), and its name with its city and state.
struct TKeys {
    bool hasPhone = false;
    uint64_t phone = 0;
    uint64_t place = 0;
};

// The fields that decide whether two businesses are the same.
struct TIdentity {
    const char* name;
    const char* area;
    const char* prefix;
    const char* number;
    const char* city;
    int state;
};

// The identity of a record of the list.
TIdentity identityOf(const rec* r);

// Whether two businesses are the same: their names regardless of case,
// and either the phone of the first or their city and state.
bool sameBusiness(const TIdentity& a, const TIdentity& b);

// A row on its way in.
struct TStaged {
    const TCsvRow* row = nullptr;
    std::string reason;
    // Which fields the row gives (kMaskType and kMaskMusic for the types).
    uint32_t mask = 0;
    // Fields as stored, for the duplicate test.
    std::string name, area, prefix, number, city;
    int state = -1;
    TKeys keys;
    // The record the row makes when it is new, and why the editor would
    // refuse it (empty when it takes it).
    TRecordEntry asNew;
    std::string newProblem;
    TIdentity identity() const {
        return {name.c_str(), area.c_str(), prefix.c_str(), number.c_str(), city.c_str(), state};
    }
};

// The rows on their way in, in file order, held in one stretch per
// thread that made them.
class TStagedRows {
  public:
    TStagedRows(size_t rows, size_t stretches)
        : size_(rows), per_(rows / stretches + 1), parts_(stretches) {}
    size_t size() const { return size_; }
    size_t stretches() const { return parts_.size(); }
    // The rows of stretch k: from, to.
    std::pair<size_t, size_t> stretch(size_t k) const {
        return {std::min(size_, k * per_), std::min(size_, (k + 1) * per_)};
    }
    std::vector<TStaged>& part(size_t k) { return parts_[k]; }
    TStaged& operator[](size_t i) { return parts_[i / per_][i % per_]; }
    const TStaged& operator[](size_t i) const { return parts_[i / per_][i % per_]; }

  private:
    size_t size_, per_;
    std::vector<std::vector<TStaged>> parts_;
};

// Gives a staged row the identity and the keys of its values.
void prepareIdentity(TStaged& s, const TRowValues& v);

// The rows by their keys: an open addressing table of key and row, where a
// key may stand several times.
class TKeyIndex {
  public:
    void reserve(size_t entries) {
        size_t size = 16;
        while (size < 2 * entries + 16)
            size <<= 1;
        slots_.assign(size, {0, kEmpty});
        used_ = 0;
    }
    bool empty() const { return used_ == 0; }
    void add(uint64_t key, uint32_t row) {
        if (slots_.empty() || 2 * (used_ + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>(key) & mask;
        while (slots_[i].second != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = {key, row};
        ++used_;
    }
    // Asks for the memory where find will look for key.
    void prefetch(uint64_t key) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[static_cast<size_t>(key) & (slots_.size() - 1)]);
    }
    template <class F> void find(uint64_t key, F f) const {
        if (slots_.empty())
            return;
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(key) & mask; slots_[i].second != kEmpty;
             i = (i + 1) & mask) {
            if (slots_[i].first == key)
                f(slots_[i].second);
        }
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    void grow() {
        std::vector<std::pair<uint64_t, uint32_t>> old = std::move(slots_);
        reserve(old.size() + 16);
        for (const auto& [key, row] : old) {
            if (row != kEmpty)
                add(key, row);
        }
    }
    std::vector<std::pair<uint64_t, uint32_t>> slots_;
    size_t used_ = 0;
};

// Adds the keys of a row to the index.
void indexKeys(TKeyIndex& index, const TKeys& keys, uint32_t row);

// Calls f with every row of the index that one of the keys leads to.
template <class F> void forCandidates(const TKeyIndex& index, const TKeys& keys, F f) {
    if (keys.hasPhone)
        index.find(keys.phone, f);
    index.find(keys.place, f);
}

// For every row, the first record of recordList (in list order) that it
// duplicates, found in one pass over the records on several threads.
std::vector<rec*> firstDuplicates(const TStagedRows& staged, std::vector<rec*>& records);

} // namespace csvimport
