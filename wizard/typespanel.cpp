// The business types panel.
#include "wizard/typespanel.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/mtypespanel.h"
#include "wizard/selectbypanel.h"
#include "wizard/wizardmessages.h"

#include <algorithm>

TTypesPanelDlg::TTypesPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName) {
    bind(kNextButton, &TTypesPanelDlg::Ok);
    bind(kBackButton, &TTypesPanelDlg::RTTypesPanel122);
    bind(kAvailableList, &TTypesPanelDlg::AddType);
    bind(kSelectedList, &TTypesPanelDlg::RemoveType);
    bind(kSelectAllButton, &TTypesPanelDlg::SelectAll);
    bind(kDeselectAllButton, &TTypesPanelDlg::DeselectAll);
}

void TTypesPanelDlg::SetupWindow() {
    TListPickerDlg::SetupWindow();
    available.AddStrings(businessTypeChoices());
}

void TTypesPanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    if (!checkChoice("Error:  no business types selected"))
        return;
    // Every attempt starts from all records, whatever earlier panels left.
    selectAll();
    std::fill(std::begin(searchParameters.typeSelected), std::end(searchParameters.typeSelected),
              int16_t{0});
    for (const std::string& item : choice()) {
        int16_t type = getBusinessTypeIDPlural(item.c_str());
        if (type >= 0 && type < kMaxBusinessTypes)
            searchParameters.typeSelected[type] = 1;
    }
    if (filterByType(searchParameters.typeSelected) == 0) {
        showPanelError("Sorry, no businesses match these types");
        return;
    }
    // The music types panel edits the search's set in place; its result
    // says nothing.
    ExecDialog(new TMusicTypesPanelDlg(this, "MusicTypesPanel", searchParameters.musicTypes));
    if (filterByMusicType(searchParameters.musicTypes) == 0) {
        showPanelError("Sorry, no businesses match these music types");
        return;
    }
    runNext(new TSelectByPanelDlg(this, "SelectByPanel"));
}

void TTypesPanelDlg::RTTypesPanel122(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        CloseWindow(kBackOrCancel);
}

void TTypesPanelDlg::AddType(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TTypesPanelDlg::RemoveType(TMessage& msg) {
    moveItem(msg, selected, available);
}
