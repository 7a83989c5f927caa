// The state panel.
#include "wizard/statepanel.h"

#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

#include <algorithm>

namespace {
// Lets the user narrow the selection by state, through marks in the shared search parameters that
// the filter reads. The base picker supplies the chosen names, and this class turns them into
// state ids, applies the filter and picks the following panel. Stepping back drops the marks
// first.
void clearStates() {
    std::fill(std::begin(searchParameters.stateSelected), std::end(searchParameters.stateSelected),
              int16_t{0});
}
} // namespace

TStatePanelDlg::TStatePanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName, "Error:  no states selected") {
    bindPicker(&TStatePanelDlg::RTStatePanel122, &TStatePanelDlg::AddState,
               &TStatePanelDlg::RemoveState);
}

TStringBlock TStatePanelDlg::choices() const {
    return stateChoices();
}

bool TStatePanelDlg::applyChoice() {
    // Without this, states marked in an earlier attempt would still count as chosen.
    clearStates();
    for (const std::string& item : choice()) {
        int16_t state = getStateID(item.c_str());
        if (state >= 0 && state < kNumStates)
            searchParameters.stateSelected[state] = 1;
    }
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    return filterByState(searchParameters.stateSelected) != 0;
}

TEntryCounts TStatePanelDlg::countEntries() const {
    return TEntryCounts(countByState(), getStateID);
}

TDialog* TStatePanelDlg::nextPanel() {
    // Passing this panel's own stage leaves only city, name or the include panel to follow.
    return makeNextPanel(this, kStageState);
}

void TStatePanelDlg::RTStatePanel122(TMessage&) {
    clearStates();
    backStep(kBackMaskState);
}
