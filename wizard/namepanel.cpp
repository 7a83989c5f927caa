// The name panel.
#include "wizard/namepanel.h"

#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

TNamePanelDlg::TNamePanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName, "Error:  no names selected") {
    bindPicker(&TNamePanelDlg::RTNamePanel122, &TNamePanelDlg::AddName, &TNamePanelDlg::RemoveName);
}

TStringBlock TNamePanelDlg::choices() const {
    return nameChoices();
}

bool TNamePanelDlg::applyChoice() {
    storeChoiceIn(searchParameters.nameList);
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    return filterByName(searchParameters.nameList) != 0;
}

TEntryCounts TNamePanelDlg::countEntries() const {
    return TEntryCounts(countByName());
}

TDialog* TNamePanelDlg::nextPanel() {
    return makeNextPanel(this, kStageName);
}

void TNamePanelDlg::RTNamePanel122(TMessage&) {
    clearList(searchParameters.nameList);
    backStep(kBackMaskName);
}
