// The list-picker form shared by five panels of the search wizard.
#include "wizard/listpicker.h"

#include "base/host.h"
#include "search/searchparameters.h"
#include "wizard/wizardmessages.h"

TListPickerDlg::TListPickerDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), available(this, kAvailableList),
      selected(this, kSelectedList) {}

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

void TListPickerDlg::SelectAll(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        available.MoveAllTo(selected);
}

void TListPickerDlg::DeselectAll(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        selected.MoveAllTo(available);
}

std::vector<std::string> TListPickerDlg::choice() const {
    return selected.items().strings();
}

bool TListPickerDlg::checkChoice(const char* errorMessage) {
    if (selected.GetCount() > 0)
        return true;
    showPanelError(errorMessage);
    return false;
}

void TListPickerDlg::runNext(TDialog* next) {
    if (ExecDialog(next) == kSearchFinished)
        CloseWindow(kSearchFinished);
}

void TListPickerDlg::backStep(int16_t mask) {
    applySearchParameters(static_cast<int16_t>(searchParameters.searchFlags & mask));
    CloseWindow(kBackRestored);
}
