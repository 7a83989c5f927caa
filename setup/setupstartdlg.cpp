// The installer's start dialog.
#include "setup/setupstartdlg.h"

#include "base/charset.h"
#include "resources/setupids.h"
#include "setup/installer.h"
#include "setup/setupwidgets.h"

#include <QTimer>
#include <QWidget>

TSetupStartDlg::TSetupStartDlg(TWindow* parent, TInstaller& installer)
    : TDialog(parent, kSetupStartResource), installer_(installer),
      destination_(this, IDC_SETUPDESTINATION), viewDocument_(this, IDC_SETUPVIEWDOC) {
    onClick(IDOK, &TSetupStartDlg::Continue);
    onClick(IDC_SETUPVIEWDOC, &TSetupStartDlg::ViewDocument);
}

void TSetupStartDlg::SetupWindow() {
    TDialog::SetupWindow();
    const TSetupScript& script = installer_.first();
    setDialogCaption(*this, script.name);
    destination_.SetText(script.destination.c_str());
    if (!script.doccmd.empty())
        viewDocument_.widget()->show();
    if (!script.prerun.empty())
        QTimer::singleShot(600, widget(), [this] { Prerun(); });
}

void TSetupStartDlg::Continue() {
    char text[1024];
    destination_.GetText(text, sizeof text);
    TFailure failure;
    if (!installer_.prepare(windowsToUtf8(text), &failure)) {
        showFailure(installer_.first().name, failure);
        return;
    }
    CloseWindow(IDOK);
}

void TSetupStartDlg::ViewDocument() {
    TFailure failure;
    if (installer_.startDocument(&failure) < 0)
        showFailure(installer_.first().name, failure);
}

void TSetupStartDlg::Prerun() {
    TFailure failure;
    if (installer_.startPrerun(&failure) < 0)
        showFailure(installer_.first().name, failure);
}
