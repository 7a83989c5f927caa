// The options panel.
#include "shell/options.h"

#include "shell/fatalerror.h"

#include "datastore/database.h"
#include "datastore/referencetables.h"
#include "platform/qt/settings.h"
#include "resources/tourbkid.h"
#include "wizard/countsoption.h"

namespace {

// Loads and stores the record counts option, and lets a panel change it together with the region
// scheme. Loading falls back to on. The panel shows the values in force when it is set up; OK
// first switches the scheme, then sets and stores the option, and closes last.
TSettings settings() {
    return TSettings("Tourbook", "Tourbook");
}

const char* const kShowCountsKey = "Options/showRecordCounts";

} // namespace

void loadRecordCountsOption() {
    setShowRecordCounts(settings().flag(kShowCountsKey, true));
}

void saveRecordCountsOption() {
    settings().setFlag(kShowCountsKey, showRecordCounts());
}

TOptionsPanelDlg::TOptionsPanelDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), tourbookRegions(this, IDC_TOURBOOKREGIONS),
      nacaRegions(this, IDC_NACAREGIONS), showCounts(this, IDC_SHOWRECORDCOUNTS) {
    onClick(IDOK, &TOptionsPanelDlg::Ok);
}

TOptionsPanelDlg::~TOptionsPanelDlg() = default;

void TOptionsPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    // Any value other than 0 or 1 leaves both scheme buttons unchecked.
    if (regionsToUse == 0) {
        tourbookRegions.Check();
    } else if (regionsToUse == 1) {
        nacaRegions.Check();
    }
    if (showRecordCounts())
        showCounts.Check();
}

void TOptionsPanelDlg::Ok(TMessage&) {
    // The tables are read again only when the scheme really changes.
    // A scheme whose tables cannot be read ends the program.
    TFailure failure;
    // With scheme 1 in force and the Tourbook button checked, this calls switchRegionScheme(0);
    // with 0 already in force, that button reads nothing.
    if (tourbookRegions.GetCheck() == BF_CHECKED) {
        if (regionsToUse == 1 && !switchRegionScheme(0, &failure))
            endProgramWith(failure);
    } else if (regionsToUse == 0 && !switchRegionScheme(1, &failure)) {
        endProgramWith(failure);
    }
    setShowRecordCounts(showCounts.GetCheck() == BF_CHECKED);
    saveRecordCountsOption();
    CloseWindow(IDOK);
}
