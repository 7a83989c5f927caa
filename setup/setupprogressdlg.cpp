// The progress window of the copying.
#include "setup/setupprogressdlg.h"

#include "platform/qt/windowsystem.h"
#include "resources/setupids.h"
#include "setup/installer.h"

// Shows the progress that the copying reports through update, which sets the text and the bar and
// then lets waiting events run.
TSetupProgressDlg::TSetupProgressDlg(TWindow* parent, std::string caption)
    : TDialog(parent, kSetupProgressResource), caption_(std::move(caption)),
      copying_(this, IDC_SETUPCOPYING), bar_(this, IDC_SETUPPROGRESSBAR) {}

void TSetupProgressDlg::SetupWindow() {
    TDialog::SetupWindow();
    SetCaption(caption_);
    showBar(0, 1);
}

void TSetupProgressDlg::showBar(int done, int count) {
    // With no items the range becomes 0 to 1 and the position 1, which shows a full bar.
    bar_.SetRange(0, count > 0 ? count : 1);
    bar_.SetPosition(count > 0 ? done : 1);
}

void TSetupProgressDlg::update(const TCopyProgress& p) {
    // An empty item means the disk is finished. Otherwise index counts from 0: index 2 of 5 reads
    // "3 of 5" while the bar stands at 2.
    std::string text = p.item.empty() ? "Disk " + std::to_string(p.disk) + " is installed."
                                      : "Copying " + p.item + " (disk " + std::to_string(p.disk) +
                                            ", " + std::to_string(p.index + 1) + " of " +
                                            std::to_string(p.count) + ")";
    copying_.SetText(text);
    showBar(p.index, p.count);
    processPendingEvents();
}
