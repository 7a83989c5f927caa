// The installer's start dialog.
#include "setup/setupstartdlg.h"

#include "base/charset.h"
#include "platform/qt/calllater.h"
#include "platform/qt/failurebox.h"
#include "resources/setupids.h"
#include "setup/installer.h"

// Lets the user confirm the destination, with the first disk's script supplying the caption, the
// folder and the optional commands. Continue closes the dialog with IDOK only after the installer
// has prepared the folder, so the copying can rely on that.
TSetupStartDlg::TSetupStartDlg(TWindow* parent, TInstaller& installer)
    : TDialog(parent, kSetupStartResource), installer_(installer),
      destination_(this, IDC_SETUPDESTINATION), viewDocument_(this, IDC_SETUPVIEWDOC) {
    onClick(IDOK, &TSetupStartDlg::Continue);
    onClick(IDC_SETUPVIEWDOC, &TSetupStartDlg::ViewDocument);
}

void TSetupStartDlg::SetupWindow() {
    TDialog::SetupWindow();
    const TSetupScript& script = installer_.first();
    SetCaption(script.name);
    // The script's text goes in unconverted, while Continue converts the field to UTF-8 for the
    // installer.
    destination_.SetText(script.destination.c_str());
    if (!script.doccmd.empty())
        viewDocument_.ShowWindow(true);
    if (!script.prerun.empty())
        callLater(*this, 600, [this] { Prerun(); });
}

void TSetupStartDlg::Continue() {
    char text[1024];
    destination_.GetText(text, sizeof text);
    TFailure failure;
    // On failure the dialog stays open with the folder still there to correct.
    if (!installer_.prepare(windowsToUtf8(text), &failure)) {
        reportStop(failure, installer_.first().name);
        return;
    }
    CloseWindow(IDOK);
}

void TSetupStartDlg::ViewDocument() {
    TFailure failure;
    // Only a negative result counts as a failure to start.
    if (installer_.startDocument(&failure) < 0)
        reportStop(failure, installer_.first().name);
}

void TSetupStartDlg::Prerun() {
    TFailure failure;
    if (installer_.startPrerun(&failure) < 0)
        reportStop(failure, installer_.first().name);
}
