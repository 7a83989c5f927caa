// The list-picker form shared by five panels of the search wizard.
#include "wizard/listpicker.h"

#include "search/searchparameters.h"
#include "wizard/wizardmessages.h"

TListPickerDlg::TListPickerDlg(TWindow* parent, const char* resourceName,
                               const char* emptyChoiceError)
    : TDialog(parent, resourceName), available(this, kAvailableList), selected(this, kSelectedList),
      emptyChoiceError_(emptyChoiceError) {}

void TListPickerDlg::SetupWindow() {
    TDialog::SetupWindow();
    available.AddStrings(choices());
}

void TListPickerDlg::Ok(TMessage&) {
    if (selected.GetCount() == 0) {
        showPanelError(emptyChoiceError_);
        return;
    }
    if (!applyChoice())
        return;
    // The search finished in a panel above: this one ends too. Otherwise it
    // stays open with its lists as the user left them.
    if (ExecDialog(nextPanel()) == kSearchFinished)
        CloseWindow(kSearchFinished);
}

void TListPickerDlg::SelectAll(TMessage&) {
    available.MoveAllTo(selected);
}

void TListPickerDlg::DeselectAll(TMessage&) {
    selected.MoveAllTo(available);
}

void TListPickerDlg::addItem(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TListPickerDlg::removeItem(TMessage& msg) {
    moveItem(msg, selected, available);
}

void TListPickerDlg::moveItem(TMessage& msg, TListBox& from, TListBox& to) {
    if (msg.code != LBN_DBLCLK)
        return;
    int index = from.GetSelIndex();
    if (index < 0)
        return;
    std::string text(static_cast<size_t>(from.GetStringLen(index)) + 1, '\0');
    from.GetString(text.data(), index);
    to.AddString(text.c_str());
    from.DeleteString(index);
}

std::vector<std::string> TListPickerDlg::choice() const {
    return selected.items().strings();
}

void TListPickerDlg::storeChoiceIn(n*& list) const {
    clearList(list);
    n* tail = nullptr;
    const TSortedStringList& items = chosen();
    for (int i = 0; i < items.size(); ++i)
        tail = appendNode(&list, tail, items.text(i));
}

void TListPickerDlg::clearList(n*& list) {
    freeNameList(list);
    list = nullptr;
}

void TListPickerDlg::backStep(int16_t mask) {
    applySearchParameters(static_cast<int16_t>(searchParameters.searchFlags & mask));
    CloseWindow(kBackRestored);
}
