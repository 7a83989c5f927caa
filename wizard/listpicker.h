// The list-picker form that the business types, region, state, city and name
// panels share: an available list above, a selected list below, items moved
// between them by a double click or all at once, and "NEXT PANEL" and a back
// button beneath. A panel gives only what is its own: the values it offers,
// the step that stores and applies the choice, the panel that follows and
// its back step.
//
// With record counts shown, a line below the form says how many records are
// selected, of all records, and how many the chosen entries keep; each entry
// shows the number of selected records it would keep.
#pragma once

#include "base/sortedstringlist.h"
#include "platform/qt/dialog.h"
#include "platform/qt/listbox.h"
#include "resources/wizardids.h"
#include "search/searchparameters.h"
#include "wizard/panelcounts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TListPickerDlg : public TDialog {
  public:
    // emptyChoiceError is the message of "NEXT PANEL" with nothing chosen.
    TListPickerDlg(TWindow* parent, const char* resourceName, const char* emptyChoiceError);
    ~TListPickerDlg() override;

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
    // The counts of the entries among the records the panel chooses from,
    // in one pass over them.
    virtual TEntryCounts countEntries() const = 0;
    // Whether the records the panel chooses from are the selection as it is
    // when the panel is returned to (not so for the business types panel,
    // which always chooses from every record).
    virtual bool choosesFromSelection() const { return true; }
    // Whether the values offered are the texts that the counts count (the
    // cities): the panel then counts first and takes its values from the
    // counts, in one pass over the records instead of two.
    virtual bool choicesFromCounts() const { return false; }
    virtual TStringBlock choicesFrom(const TEntryCounts&) const { return choices(); }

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
    // Moves the selected item of from to to and gives its text; nothing
    // moves when from has no selected item.
    static std::optional<std::string> moveItem(TMessage& msg, TListBox& from, TListBox& to);

    // The counts: made when the panel opens and again when it is returned
    // to, shown in the line and beside the entries of both lists.
    void showCounts(TEntryCounts counted, int32_t all);
    void recount();
    void showCountLine();
    // The records the chosen entries keep, counted anew from the selected
    // list.
    int64_t keptByChosen() const;

    const char* emptyChoiceError_;
    std::unique_ptr<TEntryCounts> counts_;
    // The entries are those of the records counted: every text's records
    // are in the lists.
    bool entriesOfCounts_ = false;
    int32_t allRecords_ = 0;
    // The records the chosen entries keep, kept up to date as entries move.
    int64_t chosenKeep_ = 0;
    TTextLine countLine_;
};
