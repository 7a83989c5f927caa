// The select-by panel.
#include "wizard/selectbypanel.h"

#include "search/searchparameters.h"
#include "wizard/nextpanel.h"
#include "wizard/wizardids.h"

TSelectByPanelDlg::TSelectByPanelDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), region_(this, 103), state_(this, 104), city_(this, 105),
      name_(this, 106) {
    bind(kNextButton, &TSelectByPanelDlg::Ok);
    bind(kBackButton, &TSelectByPanelDlg::RTSelectByPanel122);
}

void TSelectByPanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    int16_t flags = kStageTypes | kStageMusic;
    if (region_.GetCheck() == BF_CHECKED)
        flags |= kStageRegion;
    if (state_.GetCheck() == BF_CHECKED)
        flags |= kStageState;
    if (city_.GetCheck() == BF_CHECKED)
        flags |= kStageCity;
    if (name_.GetCheck() == BF_CHECKED)
        flags |= kStageName;
    searchParameters.searchFlags = flags;
    if (ExecDialog(makeNextPanel(this, kStageMusic)) == kSearchFinished)
        CloseWindow(kSearchFinished);
}

void TSelectByPanelDlg::RTSelectByPanel122(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        CloseWindow(kBackOrCancel);
}
