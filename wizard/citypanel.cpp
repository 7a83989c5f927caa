// The city panel.
#include "wizard/citypanel.h"

#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

TCityPanelDlg::TCityPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName, "Error:  no cities selected") {
    bindPicker(&TCityPanelDlg::RTCityPanel122, &TCityPanelDlg::AddCity, &TCityPanelDlg::RemoveCity);
}

TStringBlock TCityPanelDlg::choices() const {
    return cityChoices();
}

bool TCityPanelDlg::applyChoice() {
    storeChoiceIn(searchParameters.cityList);
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    return filterByCity(searchParameters.cityList) != 0;
}

TStringBlock TCityPanelDlg::choicesFrom(const TEntryCounts& counts) const {
    return cityChoices(*counts.texts());
}

TEntryCounts TCityPanelDlg::countEntries() const {
    return TEntryCounts(countByCity());
}

TDialog* TCityPanelDlg::nextPanel() {
    return makeNextPanel(this, kStageCity);
}

void TCityPanelDlg::RTCityPanel122(TMessage&) {
    clearList(searchParameters.cityList);
    backStep(kBackMaskCity);
}
