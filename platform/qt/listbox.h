// A sorted list box: single selection, items kept in order without regard to
// case (see platform/sortedstringlist.h for the order of equal items), fast
// with a million items. A double click on an item selects it, then sends
// LBN_DBLCLK; a double click where there is no item sends LBN_DBLCLK with
// the selection unchanged. A change of the selection by the user sends
// LBN_SELCHANGE. The arrow keys, Home, End and the page keys move the
// selection. Space on the focused item acts as a double click on it; when the
// handler has taken the item out of the list, the item that took its place
// (or the last) is selected and focused.
#pragma once

#include "base/sortedstringlist.h"
#include "platform/qt/control.h"

#include <memory>

class TListBoxModel;

class TListBox : public TControl {
  public:
    TListBox(TDialog* parent, int id);
    ~TListBox() override;

    // Adds a text (Windows character set) in sorted order; returns its index.
    int AddString(const char* text);
    // Removes the item at index; returns the number of items left, or -1 for
    // an index out of range. Removing the selected item leaves no selection.
    int DeleteString(int index);
    int GetCount() const;
    // Index of the selected item, -1 when none.
    int GetSelIndex() const;
    // Selects the item at index (-1 clears the selection); returns -1 for an
    // index out of range, else index.
    int SetSelIndex(int index);
    // Copies the item's text with its final NUL into buffer, which must hold
    // GetStringLen(index) + 1 characters; returns the length, or -1 for an
    // index out of range.
    int GetString(char* buffer, int index) const;
    int GetStringLen(int index) const;
    // Removes every item.
    void ClearList();

    // Adds every text as AddString would, one after the other, with one
    // sort. The selected item stays selected.
    void AddStrings(TStringBlock&& texts);
    // Moves every item to other, giving the same lists as moving the first
    // item again and again; this list is left empty. The selection of other
    // stays on its item.
    void MoveAllTo(TListBox& other);

    const TSortedStringList& items() const;

  protected:
    void attach(QWidget* widget) override;

  private:
    std::unique_ptr<TListBoxModel> model_;
};
