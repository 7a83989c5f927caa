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

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TListBoxModel;
class TNoteDelegate;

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

    // A note beside every item (a count, say), drawn right-aligned in a
    // column of its own at the right of the list, as wide as widest needs;
    // accessibility tools read it as the item's description. noteOf is
    // asked for an item's note only when the item is drawn or its
    // description is read, so a list of a million items makes no note up
    // front. The items' texts, their order, the type-ahead search and the
    // notifications stay as they are. Calling it again (the same or another
    // function) draws every note anew; an empty noteOf takes the column
    // away.
    void SetItemNotes(std::function<std::string(std::string_view)> noteOf,
                      const std::string& widest);

  protected:
    void attach(QWidget* widget) override;

  private:
    // Puts the delegate of the notes on the view, or takes it away.
    void applyNotes();

    std::unique_ptr<TListBoxModel> model_;
    std::string widestNote_;
    TNoteDelegate* delegate_ = nullptr; // owned by the view
};
