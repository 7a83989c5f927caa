// Case-blind ordering and the bulk operations of the sorted list box items.
#include "platform/sortedstringlist.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// The small form of every character of the Windows character set.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = static_cast<unsigned char>(c);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] = static_cast<unsigned char>(c + 0x20);
    }
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) { // the multiplication sign has no small form
            t[c] = static_cast<unsigned char>(c + 0x20);
        }
    }
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}

constexpr std::array<unsigned char, 256> fold = makeFoldTable();

struct TLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return TSortedStringList::less(a, b);
    }
};

// Moves the stable merge of [a, aEnd) and [b, bEnd) to out; items of the
// first range go before equal items of the second. The leading items of the
// first range that precede everything of the second, and the trailing items
// of the second that follow everything of the first, move without being
// compared one by one.
template <class It, class Out, class Less>
Out mergeRuns(It a, It aEnd, It b, It bEnd, Out out, Less less) {
    const It aHead = std::upper_bound(a, aEnd, *b, less);
    out = std::move(a, aHead, out);
    const It bTail = std::lower_bound(b, bEnd, *std::prev(aEnd), less);
    out = std::merge(std::make_move_iterator(aHead), std::make_move_iterator(aEnd),
                     std::make_move_iterator(b), std::make_move_iterator(bTail), out, less);
    return std::move(bTail, bEnd, out);
}

// A stable sort that profits from order already there: it finds the
// non-descending runs and merges neighbouring runs pairwise, so a sorted
// range costs one pass and a range of r runs O(n log r).
template <class T, class Less> void sortRuns(T* first, T* last, Less less) {
    const size_t n = static_cast<size_t>(last - first);
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < n; ++i) {
        if (less(first[i], first[i - 1])) {
            bounds.push_back(i);
        }
    }
    bounds.push_back(n);
    if (bounds.size() <= 2) {
        return;
    }
    std::vector<T> buffer(n);
    T* from = first;
    T* to = buffer.data();
    std::vector<size_t> merged;
    while (bounds.size() > 2) {
        merged.assign(1, 0);
        size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            mergeRuns(from + bounds[r], from + bounds[r + 1], from + bounds[r + 1],
                      from + bounds[r + 2], to + bounds[r], less);
            merged.push_back(bounds[r + 2]);
        }
        if (r + 1 < bounds.size()) {
            // An odd run left over moves on as it is.
            std::move(from + bounds[r], from + bounds[r + 1], to + bounds[r]);
            merged.push_back(bounds[r + 1]);
        }
        bounds.swap(merged);
        std::swap(from, to);
    }
    if (from != first) {
        std::move(from, from + n, first);
    }
}

} // namespace

int TSortedStringList::compare(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = fold[static_cast<unsigned char>(a[i])];
        const int cb = fold[static_cast<unsigned char>(b[i])];
        if (ca != cb) {
            return ca - cb;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int TSortedStringList::insert(std::string text) {
    auto at = std::upper_bound(items_.begin(), items_.end(), text, TLess{});
    at = items_.insert(at, std::move(text));
    return static_cast<int>(at - items_.begin());
}

void TSortedStringList::erase(int index) {
    items_.erase(items_.begin() + index);
}

int TSortedStringList::mergeTail(size_t firstNew, int tracked, bool tailSorted) {
    const auto mid = items_.begin() + static_cast<std::ptrdiff_t>(firstNew);
    // A stable sort keeps equal new items in the order they came, and the
    // stable merge puts old items before equal new ones: both as inserting
    // each item after its equals would.
    if (!tailSorted) {
        sortRuns(items_.data() + firstNew, items_.data() + items_.size(), TLess{});
    }
    int result = -1;
    if (tracked >= 0) {
        // Only new items strictly less than the tracked one go before it.
        const auto before =
            std::lower_bound(mid, items_.end(), items_[static_cast<size_t>(tracked)], TLess{});
        result = tracked + static_cast<int>(before - mid);
    }
    std::inplace_merge(items_.begin(), mid, items_.end(), TLess{});
    return result;
}

int TSortedStringList::insertAll(std::vector<std::string>&& texts, int tracked) {
    const size_t firstNew = items_.size();
    if (items_.empty()) {
        items_ = std::move(texts);
    } else {
        items_.reserve(items_.size() + texts.size());
        std::move(texts.begin(), texts.end(), std::back_inserter(items_));
    }
    texts.clear();
    return mergeTail(firstNew, tracked, false);
}

int TSortedStringList::moveAllTo(TSortedStringList& other, int trackedInOther) {
    if (&other == this) {
        return trackedInOther;
    }
    const size_t firstNew = other.items_.size();
    if (other.items_.empty()) {
        other.items_.swap(items_);
    } else {
        other.items_.reserve(other.items_.size() + items_.size());
        std::move(items_.begin(), items_.end(), std::back_inserter(other.items_));
    }
    items_.clear();
    // The moved items come sorted: one merge.
    return other.mergeTail(firstNew, trackedInOther, true);
}
