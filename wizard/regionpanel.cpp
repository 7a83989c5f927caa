// The region panel.
#include "wizard/regionpanel.h"

#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

#include <algorithm>

namespace {
void clearRegions() {
    std::fill(std::begin(searchParameters.regionSelected),
              std::end(searchParameters.regionSelected), int16_t{0});
}
} // namespace

TRegionPanelDlg::TRegionPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName) {
    bind(kNextButton, &TRegionPanelDlg::Ok);
    bind(kBackButton, &TRegionPanelDlg::RTRegionPanel122);
    bind(kAvailableList, &TRegionPanelDlg::AddRegion);
    bind(kSelectedList, &TRegionPanelDlg::RemoveRegion);
    bind(kSelectAllButton, &TRegionPanelDlg::SelectAll);
    bind(kDeselectAllButton, &TRegionPanelDlg::DeselectAll);
}

void TRegionPanelDlg::SetupWindow() {
    TListPickerDlg::SetupWindow();
    available.AddStrings(regionChoices());
}

void TRegionPanelDlg::Ok(TMessage& msg) {
    if (msg.code != BN_CLICKED || !checkChoice("Error:  no regions selected"))
        return;
    clearRegions();
    for (const std::string& item : choice()) {
        int16_t region = getRegionID(item.c_str());
        if (region >= 0 && region < kMaxRegions)
            searchParameters.regionSelected[region] = 1;
    }
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    if (filterByRegion(searchParameters.regionSelected) == 0)
        return;
    runNext(makeNextPanel(this, kStageRegion));
}

void TRegionPanelDlg::RTRegionPanel122(TMessage& msg) {
    if (msg.code != BN_CLICKED)
        return;
    clearRegions();
    backStep(kBackMaskRegion);
}

void TRegionPanelDlg::AddRegion(TMessage& msg) {
    moveItem(msg, available, selected);
}

void TRegionPanelDlg::RemoveRegion(TMessage& msg) {
    moveItem(msg, selected, available);
}
