// Combo boxes: a drop-down list without an edit field, which shows its items
// in the order added, or an edit field with a drop-down list, which keeps
// its items sorted without regard to case. A choice from the list sends
// CBN_SELCHANGE; typing in the edit field sends CBN_EDITCHANGE.
#pragma once

#include "platform/qt/control.h"

class TComboBox : public TControl {
  public:
    using TControl::TControl;

    // Adds a text to the list (at the end, or in sorted order for the sorted
    // kind); returns its index.
    int AddString(const char* text);
    int GetCount() const;
    // Removes every item of the list; the edit field keeps its text.
    void ClearList();
    // Shows the text and selects the list entry equal to it without regard
    // to case. Without an equal entry the edit field shows the text and no
    // entry is selected; a drop-down list shows nothing then.
    void SetText(const char* text);
    // Copies at most maxChars - 1 characters of the shown text and a final
    // NUL; returns the number copied.
    int GetText(char* buffer, int maxChars) const;
    int GetSelIndex() const;
    // Selects the entry at index and shows it (-1: none); returns -1 for an
    // index out of range, else index.
    int SetSelIndex(int index);
    // Copies the text of the entry at index; returns its length or -1.
    int GetString(char* buffer, int maxChars, int index) const;
};
