// The state panel.
#include "wizard/statepanel.h"

#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

#include <algorithm>

namespace {
void clearStates() {
    std::fill(std::begin(searchParameters.stateSelected), std::end(searchParameters.stateSelected),
              int16_t{0});
}
} // namespace

TStatePanelDlg::TStatePanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName) {
    bind(kNextButton, &TStatePanelDlg::Ok);
    bind(kBackButton, &TStatePanelDlg::RTStatePanel122);
    bind(kAvailableList, &TStatePanelDlg::AddState);
    bind(kSelectedList, &TStatePanelDlg::RemoveState);
    bind(kSelectAllButton, &TStatePanelDlg::SelectAll);
    bind(kDeselectAllButton, &TStatePanelDlg::DeselectAll);
}

void TStatePanelDlg::SetupWindow() {
    TListPickerDlg::SetupWindow();
    available.AddStrings(stateChoices());
}

void TStatePanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED || !checkChoice("Error:  no states selected"))
        return;
    clearStates();
    for (const std::string& item : choice()) {
        int16_t state = getStateID(item.c_str());
        if (state >= 0 && state < kNumStates)
            searchParameters.stateSelected[state] = 1;
    }
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    if (filterByState(searchParameters.stateSelected) == 0)
        return;
    runNext(makeNextPanel(this, kStageState));
}

void TStatePanelDlg::RTStatePanel122(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    clearStates();
    backStep(kBackMaskState);
}

void TStatePanelDlg::AddState(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TStatePanelDlg::RemoveState(TMessage& msg) {
    moveItem(msg, selected, available);
}
