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
    : TListPickerDlg(parent, resourceName, "Error:  no business types selected") {
    bindPicker(&TTypesPanelDlg::RTTypesPanel122, &TTypesPanelDlg::AddType,
               &TTypesPanelDlg::RemoveType);
}

TStringBlock TTypesPanelDlg::choices() const {
    return businessTypeChoices();
}

bool TTypesPanelDlg::applyChoice() {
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
        return false;
    }
    // The music types panel edits the search's set in place; its result
    // says nothing.
    ExecDialog(new TMusicTypesPanelDlg(this, "MusicTypesPanel", searchParameters.musicTypes));
    if (filterByMusicType(searchParameters.musicTypes) == 0) {
        showPanelError("Sorry, no businesses match these music types");
        return false;
    }
    return true;
}

TDialog* TTypesPanelDlg::nextPanel() {
    return new TSelectByPanelDlg(this, "SelectByPanel");
}

void TTypesPanelDlg::RTTypesPanel122(TMessage&) {
    CloseWindow(kBackOrCancel);
}
