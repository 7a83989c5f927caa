// The name panel.
#include "wizard/namepanel.h"

#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

TNamePanelDlg::TNamePanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName) {
    bind(kNextButton, &TNamePanelDlg::Ok);
    bind(kBackButton, &TNamePanelDlg::RTNamePanel122);
    bind(kAvailableList, &TNamePanelDlg::AddName);
    bind(kSelectedList, &TNamePanelDlg::RemoveName);
    bind(kSelectAllButton, &TNamePanelDlg::SelectAll);
    bind(kDeselectAllButton, &TNamePanelDlg::DeselectAll);
}

void TNamePanelDlg::SetupWindow() {
    TListPickerDlg::SetupWindow();
    available.AddStrings(nameChoices());
}

void TNamePanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED || !checkChoice("Error:  no names selected"))
        return;
    freeNameList(searchParameters.nameList);
    searchParameters.nameList = nullptr;
    n* tail = nullptr;
    const TSortedStringList& items = chosen();
    for (int i = 0; i < items.size(); ++i)
        tail = appendNode(&searchParameters.nameList, tail, items.text(i));
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    if (filterByName(searchParameters.nameList) == 0)
        return;
    runNext(makeNextPanel(this, kStageName));
}

void TNamePanelDlg::RTNamePanel122(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    freeNameList(searchParameters.nameList);
    searchParameters.nameList = nullptr;
    backStep(kBackMaskName);
}

void TNamePanelDlg::AddName(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TNamePanelDlg::RemoveName(TMessage& msg) {
    moveItem(msg, selected, available);
}
