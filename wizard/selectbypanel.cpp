// The select-by panel.
#include "wizard/selectbypanel.h"

#include "resources/wizardids.h"
#include "search/searchparameters.h"
#include "wizard/countsoption.h"
#include "wizard/nextpanel.h"
#include "wizard/panelcounts.h"

// Lets the user tick which location panels follow, stores the ticks as stage flags in the shared
// search parameters and runs the first of those panels. A finished search closes this panel with
// the same result, so the close passes down to its opener; any other result leaves it open with
// its ticks.
TSelectByPanelDlg::TSelectByPanelDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), region_(this, kRegionBox), state_(this, kStateBox),
      city_(this, kCityBox), name_(this, kNameBox) {
    onClick(kNextButton, &TSelectByPanelDlg::Ok);
    onClick(kBackButton, &TSelectByPanelDlg::RTSelectByPanel122);
}

void TSelectByPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    if (showRecordCounts()) {
        // Read once, as the total stays the same while the selected count changes.
        allRecords_ = allRecordsCount();
        countLine_ = addCountLine(*this, "");
        showCountLine();
    }
}

void TSelectByPanelDlg::showCountLine() {
    setCountLine(countLine_, countLineText(countSelectedRecords(), allRecords_));
}

void TSelectByPanelDlg::Ok(TMessage&) {
    int16_t flags = kStageTypes | kStageMusic;
    if (region_.GetCheck() == BF_CHECKED)
        flags |= kStageRegion;
    if (state_.GetCheck() == BF_CHECKED)
        flags |= kStageState;
    if (city_.GetCheck() == BF_CHECKED)
        flags |= kStageCity;
    if (name_.GetCheck() == BF_CHECKED)
        flags |= kStageName;
    // Must be stored before the next panel is made, because that choice reads these flags. With
    // state and name ticked, the state panel comes first.
    searchParameters.searchFlags = flags;
    if (ExecDialog(makeNextPanel(this, kStageMusic)) == kSearchFinished) {
        CloseWindow(kSearchFinished);
        return;
    }
    // The panel above restored the selection, or left it as it was.
    if (countLine_)
        showCountLine();
}

void TSelectByPanelDlg::RTSelectByPanel122(TMessage&) {
    CloseWindow(kBackOrCancel);
}
