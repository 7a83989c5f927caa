// The region panel.
#include "wizard/regionpanel.h"

#include "datastore/referencetables.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/nextpanel.h"

#include <algorithm>

namespace {
// Lets the user narrow the selection by region, with the chosen regions kept as 0 or 1 marks in
// the shared search parameters. Going forward rewrites the marks from the picked entries and
// filters by them; going back clears them and then steps back. The same name lookup serves the
// filter and the entry counts, so both place an entry under the same region.
void clearRegions() {
    std::fill(std::begin(searchParameters.regionSelected),
              std::end(searchParameters.regionSelected), int16_t{0});
}
} // namespace

TRegionPanelDlg::TRegionPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName, "Error:  no regions selected") {
    bindPicker(&TRegionPanelDlg::RTRegionPanel122, &TRegionPanelDlg::AddRegion,
               &TRegionPanelDlg::RemoveRegion);
}

TStringBlock TRegionPanelDlg::choices() const {
    return regionChoices();
}

bool TRegionPanelDlg::applyChoice() {
    clearRegions();
    for (const std::string& item : choice()) {
        int16_t region = getRegionID(item.c_str());
        // A name without a region gives -1; the range test keeps it from writing outside the
        // array.
        if (region >= 0 && region < kMaxRegions)
            searchParameters.regionSelected[region] = 1;
    }
    // A choice that keeps nothing leaves the selection as it was and the
    // panel open, without a message.
    return filterByRegion(searchParameters.regionSelected) != 0;
}

TEntryCounts TRegionPanelDlg::countEntries() const {
    return TEntryCounts(countByRegion(), getRegionID);
}

TDialog* TRegionPanelDlg::nextPanel() {
    return makeNextPanel(this, kStageRegion);
}

void TRegionPanelDlg::RTRegionPanel122(TMessage&) {
    clearRegions();
    backStep(kBackMaskRegion);
}
