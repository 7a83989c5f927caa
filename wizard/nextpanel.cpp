// The order of the location panels and the include panel.
#include "wizard/nextpanel.h"

#include "search/searchparameters.h"
#include "wizard/citypanel.h"
#include "wizard/includepanel.h"
#include "wizard/namepanel.h"
#include "wizard/regionpanel.h"
#include "wizard/statepanel.h"

// Chooses the next panel by testing the location stages in a fixed order and creating the first
// one that lies beyond the given stage and is flagged. The greater-than test needs stage values
// that rise in panel order. With only city flagged, a call after region skips state and creates
// the city panel.
TDialog* makeNextPanel(TWindow* parent, int16_t after) {
    auto wanted = [after](int16_t stage) {
        return stage > after && (searchParameters.searchFlags & stage) != 0;
    };
    if (wanted(kStageRegion))
        return new TRegionPanelDlg(parent, "RegionPanel");
    if (wanted(kStageState))
        return new TStatePanelDlg(parent, "StatePanel");
    if (wanted(kStageCity))
        return new TCityPanelDlg(parent, "CityPanel");
    if (wanted(kStageName))
        return new TNamePanelDlg(parent, "NamePanel");
    return new TIncludePanelDlg(parent, "IncludePanel");
}
