// The city panel.
#include "wizard/citypanel.h"

#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

TCityPanelDlg::TCityPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName) {
    bind(kNextButton, &TCityPanelDlg::Ok);
    bind(kBackButton, &TCityPanelDlg::RTCityPanel122);
    bind(kAvailableList, &TCityPanelDlg::AddCity);
    bind(kSelectedList, &TCityPanelDlg::RemoveCity);
    bind(kSelectAllButton, &TCityPanelDlg::SelectAll);
    bind(kDeselectAllButton, &TCityPanelDlg::DeselectAll);
}

void TCityPanelDlg::SetupWindow() {
    TListPickerDlg::SetupWindow();
    available.AddStrings(cityChoices());
}

void TCityPanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED || !checkChoice("Error:  no cities selected"))
        return;
    freeNameList(searchParameters.cityList);
    searchParameters.cityList = nullptr;
    n* tail = nullptr;
    const TSortedStringList& items = chosen();
    for (int i = 0; i < items.size(); ++i)
        tail = appendNode(&searchParameters.cityList, tail, items.text(i));
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    if (filterByCity(searchParameters.cityList) == 0)
        return;
    runNext(makeNextPanel(this, kStageCity));
}

void TCityPanelDlg::RTCityPanel122(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    freeNameList(searchParameters.cityList);
    searchParameters.cityList = nullptr;
    backStep(kBackMaskCity);
}

void TCityPanelDlg::AddCity(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TCityPanelDlg::RemoveCity(TMessage& msg) {
    moveItem(msg, selected, available);
}
