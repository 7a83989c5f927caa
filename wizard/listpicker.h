// The list-picker form that the business types, region, state, city and name
// panels share: an available list above, a selected list below, items moved
// between them by a double click or all at once, and "NEXT PANEL" and a back
// button beneath.
#pragma once

#include "platform/qt/dialog.h"
#include "platform/qt/listbox.h"
#include "wizard/wizardids.h"

#include <cstdint>
#include <string>
#include <vector>

class TListPickerDlg : public TDialog {
  public:
    TListPickerDlg(TWindow* parent, const char* resourceName);

    void SelectAll(TMessage& msg);
    void DeselectAll(TMessage& msg);

  protected:
    // Moves the selected item of from to to on a double click; nothing moves
    // when from has no selected item.
    static void moveItem(TMessage& msg, TListBox& from, TListBox& to);

    // The user's choice: the selected list's items, in their sorted order.
    const TSortedStringList& chosen() const { return selected.items(); }
    // The same as copies, for the panels whose lists are short.
    std::vector<std::string> choice() const;
    // True when something is chosen; otherwise the alert sound and the
    // panel's error message, and false.
    bool checkChoice(const char* errorMessage);

    // Runs the next panel; when the search finished there, ends this one too.
    void runNext(TDialog* next);
    // Rebuilds the selection with the stages of mask and ends with 1001.
    void backStep(int16_t mask);

    TListBox available;
    TListBox selected;
};
