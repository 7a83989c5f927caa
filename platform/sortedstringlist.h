// The items of a sorted list box: strings of the Windows character set kept
// in order without regard to case, in a plain vector so that a list of a
// million names fills and empties in one sort or one merge.
//
// Items that are equal without regard to case keep the order in which they
// arrived: an added item goes after its equals. Filling with many items at
// once and moving every item to another list give exactly the order that
// adding the items one by one, first to last, would give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TSortedStringList {
  public:
    // Orders two texts of the Windows character set without regard to case:
    // letters compare as their small forms (accented capitals included),
    // every other byte by its value. Negative, zero or positive.
    static int compare(std::string_view a, std::string_view b);
    static bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::string& at(int index) const { return items_[static_cast<size_t>(index)]; }
    const std::vector<std::string>& items() const { return items_; }

    // Inserts after every item equal to text; returns the new item's index.
    int insert(std::string text);
    // Removes the item at index (0 <= index < size()).
    void erase(int index);
    void clear() { items_.clear(); }

    // Adds every text as insert() would, one after the other, at the cost
    // of one sort. Returns the new index of the item that was at tracked
    // before (-1 for -1).
    int insertAll(std::vector<std::string>&& texts, int tracked = -1);

    // Moves every item into other as if each were inserted there, first to
    // last, and leaves this list empty. Returns the new index in other of
    // the item that was at trackedInOther there (-1 for -1).
    int moveAllTo(TSortedStringList& other, int trackedInOther = -1);

  private:
    // Sorts (unless tailSorted) the items from firstNew on and merges them
    // behind the old items; returns where the old item at tracked ends up.
    int mergeTail(size_t firstNew, int tracked, bool tailSorted);

    std::vector<std::string> items_;
};
