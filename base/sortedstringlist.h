// The items of a sorted list box: strings of the Windows character set kept
// in order without regard to case, so that a list of a million names fills
// and empties in one sort or one merge.
//
// Items that are equal without regard to case keep the order in which they
// arrived: an added item goes after its equals. Filling with many items at
// once and moving every item to another list give exactly the order that
// adding the items one by one, first to last, would give.
//
// The characters of the items live in large chunks owned by the list, not in
// one heap block per item: a million names cost a few dozen allocations, and
// moving every item to another list hands the chunks over without copying a
// character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One item: where its characters are (followed by a NUL) and, to settle
// most comparisons without reading them, its first eight characters in
// their small forms, the first in the highest byte, zeros past the end.
struct TStringItem {
    uint64_t key;
    const char* chars;
    size_t size;

    // Left unset, so that room made for a million items is not written
    // twice: each is set before it is read.
    TStringItem() {}
    TStringItem(uint64_t key, const char* chars, size_t size)
        : key(key), chars(chars), size(size) {}

    std::string_view view() const { return {chars, size}; }
};

// Chunks of characters: a text stored here stays where it is until the
// arena is cleared, so that items can point at it.
class TStringArena {
  public:
    TStringArena() = default;
    TStringArena(TStringArena&& other) noexcept;
    TStringArena& operator=(TStringArena&& other) noexcept;
    TStringArena(const TStringArena&) = delete;
    TStringArena& operator=(const TStringArena&) = delete;

    // Copies text and a final NUL into the arena; returns the item.
    TStringItem store(std::string_view text);
    // Takes over every chunk of other and leaves other empty; the texts of
    // other stay where they are.
    void take(TStringArena& other);
    void clear();

  private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr; // the unused end of the last chunk filled
    size_t left_ = 0;
};

// Texts gathered for one bulk fill of a list, in the order they came: the
// list takes over their characters as they are.
class TStringBlock {
  public:
    TStringBlock() = default;
    TStringBlock(std::initializer_list<std::string_view> texts);
    explicit TStringBlock(const std::vector<std::string>& texts);
    // Items whose characters were stored in arenas of their own (on
    // several threads at once), in the order given; the block takes the
    // arenas over.
    TStringBlock(std::vector<TStringItem>&& items, std::vector<TStringArena>&& arenas);

    void reserve(size_t count) { items_.reserve(count); }
    void add(std::string_view text) { items_.push_back(arena_.store(text)); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::string_view at(size_t index) const { return items_[index].view(); }
    // Copies of the texts, in order.
    std::vector<std::string> strings() const;

  private:
    friend class TSortedStringList;
    TStringArena arena_;
    std::vector<TStringItem> items_;
};

class TSortedStringList {
  public:
    // Orders two texts of the Windows character set without regard to case:
    // letters compare as their small forms (accented capitals included),
    // every other byte by its value. Negative, zero or positive.
    static int compare(std::string_view a, std::string_view b);
    static bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }

    TSortedStringList() = default;
    TSortedStringList(const TSortedStringList& other);
    TSortedStringList& operator=(const TSortedStringList& other);
    TSortedStringList(TSortedStringList&&) noexcept = default;
    TSortedStringList& operator=(TSortedStringList&&) noexcept = default;

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    std::string_view at(int index) const { return items_[static_cast<size_t>(index)].view(); }
    // The item's characters followed by a NUL.
    const char* text(int index) const { return items_[static_cast<size_t>(index)].chars; }
    // Copies of the items, in order.
    std::vector<std::string> strings() const;

    // The index insert() would give text.
    int insertionIndex(std::string_view text) const;
    // Inserts after every item equal to text; returns the new item's index.
    int insert(std::string_view text);
    // Removes the item at index (0 <= index < size()).
    void erase(int index);
    void clear();

    // Adds every text as insert() would, one after the other, at the cost
    // of one sort; texts is left empty. Returns the new index of the item
    // that was at tracked before (-1 for -1).
    int insertAll(TStringBlock&& texts, int tracked = -1);

    // Moves every item into other as if each were inserted there, first to
    // last, and leaves this list empty. Returns the new index in other of
    // the item that was at trackedInOther there (-1 for -1).
    int moveAllTo(TSortedStringList& other, int trackedInOther = -1);

  private:
    // Sorts (unless tailSorted) the items from firstNew on and merges them
    // behind the old items; returns where the old item at tracked ends up.
    int mergeTail(size_t firstNew, int tracked, bool tailSorted);

    TStringArena arena_;
    std::vector<TStringItem> items_;
};
