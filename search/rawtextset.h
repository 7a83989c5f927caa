// A city or name list of a search as the database file holds its values,
// for testing the raw bytes of a field without unscrambling them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The values, scrambled and grouped by length, to be compared with a
// field's raw bytes: equal bytes are equal texts. Most fields differ from
// every value in their length or in their first eight bytes, which are
// looked at before anything else.
class TRawTextSet {
  public:
    TRawTextSet() = default;
    // The hash sets point into the values' own texts.
    TRawTextSet(const TRawTextSet&) = delete;
    TRawTextSet& operator=(const TRawTextSet&) = delete;

    // Takes the NUL-ended values of a list of the search; a value longer
    // than width - 1, which no field of that width holds, is left out.
    template <class Node> void assign(const Node* list, size_t width) {
        clear(width);
        for (; list; list = list->next)
            add(list->value);
        finishAdding();
    }

    // Whether the length bytes at text, readable up to limit, are one of
    // the values.
    bool contains(const char* text, size_t length, const char* limit) const;

  private:
    // The values of one length are looked up in a hash set once there
    // are more than this many.
    static constexpr size_t kListedAtMost = 12;

    struct TLength {
        std::vector<uint64_t> heads; // the first eight bytes, zero-padded
        std::vector<std::string> texts;
        std::unordered_set<std::string_view> hashed;
    };

    void clear(size_t width);
    void add(const char* value);
    void finishAdding();

    std::vector<TLength> lengths_;
    uint64_t lengthBits_ = 0; // bit n: a value of length n, for n < 64
};
