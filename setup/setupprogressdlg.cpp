// The progress window of the copying.
#include "setup/setupprogressdlg.h"

#include "resources/setupids.h"
#include "setup/installer.h"
#include "setup/setupwidgets.h"

#include <QCoreApplication>

TSetupProgressDlg::TSetupProgressDlg(TWindow* parent, std::string caption)
    : TDialog(parent, kSetupProgressResource), caption_(std::move(caption)) {}

void TSetupProgressDlg::SetupWindow() {
    TDialog::SetupWindow();
    setDialogCaption(*this, caption_);
    setProgress(*this, IDC_SETUPPROGRESSBAR, 0, 1);
}

void TSetupProgressDlg::update(const TCopyProgress& p) {
    std::string text = p.item.empty() ? "Disk " + std::to_string(p.disk) + " is installed."
                                      : "Copying " + p.item + " (disk " + std::to_string(p.disk) +
                                            ", " + std::to_string(p.index + 1) + " of " +
                                            std::to_string(p.count) + ")";
    setControlText(*this, IDC_SETUPCOPYING, text);
    setProgress(*this, IDC_SETUPPROGRESSBAR, p.index, p.count);
    QCoreApplication::processEvents();
}
