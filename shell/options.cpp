// The options panel.
#include "shell/options.h"

#include "shell/fatalerror.h"

#include "datastore/database.h"
#include "datastore/referencetables.h"
#include "resources/tourbkid.h"

TOptionsPanelDlg::TOptionsPanelDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), tourbookRegions(this, IDC_TOURBOOKREGIONS),
      nacaRegions(this, IDC_NACAREGIONS) {
    onClick(IDOK, &TOptionsPanelDlg::Ok);
}

TOptionsPanelDlg::~TOptionsPanelDlg() = default;

void TOptionsPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    if (regionsToUse == 0) {
        tourbookRegions.Check();
    } else if (regionsToUse == 1) {
        nacaRegions.Check();
    }
}

void TOptionsPanelDlg::Ok(TMessage&) {
    // The tables are read again only when the scheme really changes.
    // A scheme whose tables cannot be read ends the program.
    TFailure failure;
    if (tourbookRegions.GetCheck() == BF_CHECKED) {
        if (regionsToUse == 1 && !switchRegionScheme(0, &failure))
            endProgramWith(failure);
    } else if (regionsToUse == 0 && !switchRegionScheme(1, &failure)) {
        endProgramWith(failure);
    }
    CloseWindow(IDOK);
}
