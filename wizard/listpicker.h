// The list-picker form that the business types, region, state, city and name
// panels share: an available list above, a selected list below, items moved
// between them by a double click or all at once, and "NEXT PANEL" and a back
// button beneath. A panel gives only what is its own: the values it offers,
// the step that stores and applies the choice, the panel that follows and
// its back step.
#pragma once

#include "base/sortedstringlist.h"
#include "platform/qt/dialog.h"
#include "platform/qt/listbox.h"
#include "resources/wizardids.h"
#include "search/searchparameters.h"

#include <cstdint>
#include <string>
#include <vector>

class TListPickerDlg : public TDialog {
  public:
    // emptyChoiceError is the message of "NEXT PANEL" with nothing chosen.
    TListPickerDlg(TWindow* parent, const char* resourceName, const char* emptyChoiceError);

    // Fills the available list with the panel's values.
    void SetupWindow() override;
    // Reads the choice, applies it and opens the next panel; an empty
    // choice is refused with the panel's message.
    void Ok(TMessage& msg);
    void SelectAll(TMessage& msg);
    void DeselectAll(TMessage& msg);

  protected:
    // Binds the handlers of the form to their controls, the panel's own back,
    // add and remove handlers among them. Buttons act on a click, the lists
    // on a double click.
    template <class D>
    void bindPicker(void (D::*back)(TMessage&), void (D::*add)(TMessage&),
                    void (D::*remove)(TMessage&)) {
        onClick(kNextButton, &TListPickerDlg::Ok);
        onClick(kBackButton, back);
        bind(kAvailableList, add);
        bind(kSelectedList, remove);
        onClick(kSelectAllButton, &TListPickerDlg::SelectAll);
        onClick(kDeselectAllButton, &TListPickerDlg::DeselectAll);
    }

    // The values the available list offers when the panel opens.
    virtual TStringBlock choices() const = 0;
    // Stores the choice and narrows the selection by it; false when the
    // panel stays open (no record is left).
    virtual bool applyChoice() = 0;
    // The panel that follows this one.
    virtual TDialog* nextPanel() = 0;

    // The add and remove handlers: move the selected item of one list to the
    // other on a double click.
    void addItem(TMessage& msg);
    void removeItem(TMessage& msg);

    // The user's choice: the selected list's items, in their sorted order.
    const TSortedStringList& chosen() const { return selected.items(); }
    // The same as copies, for the panels whose lists are short.
    std::vector<std::string> choice() const;

    // The node lists of the city and name panels: the choice replaces the
    // list, in the selected list's order; the back step leaves it empty.
    void storeChoiceIn(n*& list) const;
    static void clearList(n*& list);

    // Rebuilds the selection with the stages of mask and ends with 1001.
    void backStep(int16_t mask);

    TListBox available;
    TListBox selected;

  private:
    // Nothing moves when from has no selected item.
    static void moveItem(TMessage& msg, TListBox& from, TListBox& to);

    const char* emptyChoiceError_;
};
