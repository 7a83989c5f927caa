// Case-blind ordering and the bulk operations of the sorted list box items.
#include "base/sortedstringlist.h"

#include "base/parallel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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

// Characters are stored in chunks of this size; a longer text gets a chunk
// of its own.
constexpr size_t kChunkSize = size_t{256} * 1024;

uint64_t foldedKey(std::string_view text) {
    uint64_t key = 0;
    const size_t n = std::min<size_t>(text.size(), 8);
    for (size_t i = 0; i < n; ++i) {
        key = key << 8 | fold[static_cast<unsigned char>(text[i])];
    }
    return key << (8 * (8 - n));
}

// The order of compare(). Keys that differ decide as the texts would: they
// differ first where the texts' small forms differ or where the shorter
// text ends. Equal keys leave the first eight characters (or all of the
// shorter text) equal, so the rest is compared from there.
struct TItemLess {
    bool operator()(const TStringItem& a, const TStringItem& b) const {
        if (a.key != b.key) {
            return a.key < b.key;
        }
        const size_t skip = std::min<size_t>({a.size, b.size, 8});
        return TSortedStringList::compare(a.view().substr(skip), b.view().substr(skip)) < 0;
    }
};

// Merges the neighbouring sorted ranges [first, middle) and [middle, last)
// in place and stably: items of the first range go before equal items of
// the second. The leading items of the first range that precede everything
// of the second, and the trailing items of the second that follow
// everything of the first, are already where they belong and stay there;
// only the overlap moves, through buffer, which must hold the smaller part
// of it (half of last - first always does).
template <class T, class Less>
void mergeInPlace(T* first, T* middle, T* last, T* buffer, Less less) {
    if (first == middle || middle == last || !less(*middle, *(middle - 1))) {
        return;
    }
    T* const a = std::upper_bound(first, middle, *middle, less);
    T* const bEnd = std::lower_bound(middle, last, *(middle - 1), less);
    if (middle - a <= bEnd - middle) {
        // The first part goes to the buffer and merges forwards; the output
        // never overtakes the second part's next item.
        T* const bufEnd = std::move(a, middle, buffer);
        T* x = buffer;
        T* y = middle;
        T* out = a;
        while (x != bufEnd && y != bEnd) {
            *out++ = less(*y, *x) ? std::move(*y++) : std::move(*x++);
        }
        std::move(x, bufEnd, out);
    } else {
        // The second part goes to the buffer and merges backwards.
        T* const bufEnd = std::move(middle, bEnd, buffer);
        T* x = middle;
        T* y = bufEnd;
        T* out = bEnd;
        while (x != a && y != buffer) {
            *--out = less(*(y - 1), *(x - 1)) ? std::move(*--x) : std::move(*--y);
        }
        std::move_backward(buffer, y, out);
    }
}

// A stable sort that profits from order already there: it finds the
// non-descending runs and merges neighbouring runs pairwise, so a sorted
// range costs one pass and a range of r runs O(n log r). Names that arrive
// in almost the right order overlap their neighbours only a little, and
// only the overlaps move.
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
    const std::unique_ptr<T[]> buffer(new T[n / 2 + 1]);
    std::vector<size_t> merged;
    while (bounds.size() > 2) {
        merged.assign(1, 0);
        size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            mergeInPlace(first + bounds[r], first + bounds[r + 1], first + bounds[r + 2],
                         buffer.get(), less);
            merged.push_back(bounds[r + 2]);
        }
        if (r + 1 < bounds.size()) {
            merged.push_back(bounds[r + 1]); // an odd run left over
        }
        bounds.swap(merged);
    }
}

// From this many items on, the items are cut into a piece per thread, the
// pieces sorted side by side, and the sorted pieces merged in pairs of
// neighbours, the pairs of each round side by side. Merging neighbours
// stably keeps the order of equal items, as one sort would.
constexpr size_t kSortOnThreadsFrom = 65536;
constexpr unsigned kSortThreads = 8;

template <class T, class Less> void sortRunsOnThreads(T* first, T* last, Less less) {
    const size_t n = static_cast<size_t>(last - first);
    const unsigned threads = parallel::threadCount(kSortThreads);
    if (n < kSortOnThreadsFrom || threads < 2) {
        sortRuns(first, last, less);
        return;
    }
    std::vector<size_t> bounds;
    for (unsigned t = 0; t <= threads; ++t) {
        bounds.push_back(n * t / threads);
    }
    auto onThreads = [threads](std::vector<std::function<void()>>& steps) {
        parallel::forEach(steps.size(), threads, [&steps](size_t i) { steps[i](); });
    };
    std::vector<std::function<void()>> steps;
    for (size_t t = 0; t + 1 < bounds.size(); ++t) {
        steps.emplace_back([=] { sortRuns(first + bounds[t], first + bounds[t + 1], less); });
    }
    onThreads(steps);
    while (bounds.size() > 2) {
        steps.clear();
        std::vector<size_t> merged{0};
        size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            T* const a = first + bounds[r];
            T* const m = first + bounds[r + 1];
            T* const b = first + bounds[r + 2];
            steps.emplace_back([=] {
                const std::unique_ptr<T[]> buffer(new T[static_cast<size_t>(b - a) / 2 + 1]);
                mergeInPlace(a, m, b, buffer.get(), less);
            });
            merged.push_back(bounds[r + 2]);
        }
        if (r + 1 < bounds.size()) {
            merged.push_back(bounds[r + 1]);
        }
        onThreads(steps);
        bounds.swap(merged);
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

// The arena.

TStringArena::TStringArena(TStringArena&& other) noexcept
    : chunks_(std::move(other.chunks_)), free_(std::exchange(other.free_, nullptr)),
      left_(std::exchange(other.left_, 0)) {
    other.chunks_.clear();
}

TStringArena& TStringArena::operator=(TStringArena&& other) noexcept {
    if (this != &other) {
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        free_ = std::exchange(other.free_, nullptr);
        left_ = std::exchange(other.left_, 0);
    }
    return *this;
}

TStringItem TStringArena::store(std::string_view text) {
    const size_t need = text.size() + 1;
    char* at;
    if (need <= left_) {
        at = free_;
        free_ += need;
        left_ -= need;
    } else if (need > kChunkSize / 4) {
        // A long text takes a chunk of its own and leaves the current one
        // to the short texts that follow.
        chunks_.emplace_back(new char[need]);
        at = chunks_.back().get();
    } else {
        chunks_.emplace_back(new char[kChunkSize]);
        at = chunks_.back().get();
        free_ = at + need;
        left_ = kChunkSize - need;
    }
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
    }
    at[text.size()] = '\0';
    return {foldedKey(text), at, text.size()};
}

void TStringArena::take(TStringArena& other) {
    if (&other == this) {
        return;
    }
    if (chunks_.empty()) {
        *this = std::move(other);
        return;
    }
    chunks_.reserve(chunks_.size() + other.chunks_.size());
    for (auto& chunk : other.chunks_) {
        chunks_.push_back(std::move(chunk));
    }
    other.clear();
}

void TStringArena::clear() {
    chunks_.clear();
    free_ = nullptr;
    left_ = 0;
}

// The block of texts.

TStringBlock::TStringBlock(std::initializer_list<std::string_view> texts) {
    reserve(texts.size());
    for (std::string_view t : texts) {
        add(t);
    }
}

TStringBlock::TStringBlock(const std::vector<std::string>& texts) {
    reserve(texts.size());
    for (const std::string& t : texts) {
        add(t);
    }
}

TStringBlock::TStringBlock(std::vector<TStringItem>&& items, std::vector<TStringArena>&& arenas)
    : items_(std::move(items)) {
    for (TStringArena& arena : arenas) {
        arena_.take(arena);
    }
}

std::vector<std::string> TStringBlock::strings() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const TStringItem& item : items_) {
        out.emplace_back(item.view());
    }
    return out;
}

// The list.

TSortedStringList::TSortedStringList(const TSortedStringList& other) {
    *this = other;
}

TSortedStringList& TSortedStringList::operator=(const TSortedStringList& other) {
    if (this != &other) {
        TStringArena arena;
        std::vector<TStringItem> items;
        items.reserve(other.items_.size());
        for (const TStringItem& item : other.items_) {
            items.push_back(arena.store(item.view()));
        }
        arena_ = std::move(arena);
        items_ = std::move(items);
    }
    return *this;
}

std::vector<std::string> TSortedStringList::strings() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const TStringItem& item : items_) {
        out.emplace_back(item.view());
    }
    return out;
}

int TSortedStringList::insertionIndex(std::string_view text) const {
    const TStringItem probe{foldedKey(text), text.data(), text.size()};
    return static_cast<int>(std::upper_bound(items_.begin(), items_.end(), probe, TItemLess{}) -
                            items_.begin());
}

int TSortedStringList::insert(std::string_view text) {
    const TStringItem item = arena_.store(text);
    auto at = std::upper_bound(items_.begin(), items_.end(), item, TItemLess{});
    at = items_.insert(at, item);
    return static_cast<int>(at - items_.begin());
}

void TSortedStringList::erase(int index) {
    items_.erase(items_.begin() + index);
    // The characters of removed items stay in the arena until the list is
    // empty again.
    if (items_.empty()) {
        arena_.clear();
    }
}

void TSortedStringList::clear() {
    items_.clear();
    arena_.clear();
}

int TSortedStringList::mergeTail(size_t firstNew, int tracked, bool tailSorted) {
    const auto mid = items_.begin() + static_cast<std::ptrdiff_t>(firstNew);
    // A stable sort keeps equal new items in the order they came, and the
    // stable merge puts old items before equal new ones: both as inserting
    // each item after its equals would.
    if (!tailSorted) {
        sortRunsOnThreads(items_.data() + firstNew, items_.data() + items_.size(), TItemLess{});
    }
    int result = -1;
    if (tracked >= 0) {
        // Only new items strictly less than the tracked one go before it.
        const auto before =
            std::lower_bound(mid, items_.end(), items_[static_cast<size_t>(tracked)], TItemLess{});
        result = tracked + static_cast<int>(before - mid);
    }
    if (firstNew > 0 && mid != items_.end()) {
        const std::unique_ptr<TStringItem[]> buffer(new TStringItem[items_.size() / 2 + 1]);
        mergeInPlace(items_.data(), items_.data() + firstNew, items_.data() + items_.size(),
                     buffer.get(), TItemLess{});
    }
    return result;
}

int TSortedStringList::insertAll(TStringBlock&& texts, int tracked) {
    const size_t firstNew = items_.size();
    arena_.take(texts.arena_);
    if (items_.empty()) {
        items_.swap(texts.items_);
    } else {
        items_.insert(items_.end(), texts.items_.begin(), texts.items_.end());
    }
    texts.items_.clear();
    return mergeTail(firstNew, tracked, false);
}

int TSortedStringList::moveAllTo(TSortedStringList& other, int trackedInOther) {
    if (&other == this) {
        return trackedInOther;
    }
    const size_t firstNew = other.items_.size();
    other.arena_.take(arena_);
    if (other.items_.empty()) {
        other.items_.swap(items_);
    } else {
        other.items_.insert(other.items_.end(), items_.begin(), items_.end());
    }
    items_.clear();
    // The moved items come sorted: one merge.
    return other.mergeTail(firstNew, trackedInOther, true);
}
