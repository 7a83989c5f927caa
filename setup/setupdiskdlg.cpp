// The question for a further disk.
#include "setup/setupdiskdlg.h"

#include "base/charset.h"
#include "resources/setupids.h"
#include "setup/installer.h"
#include "setup/setupwidgets.h"

TSetupDiskDlg::TSetupDiskDlg(TWindow* parent, int disk, std::string& folder, TSetupScript& script,
                             std::string caption)
    : TDialog(parent, kSetupDiskResource), disk_(disk), folder_(folder), script_(script),
      caption_(std::move(caption)), folderEdit_(this, IDC_SETUPDISKFOLDER) {
    onClick(IDOK, &TSetupDiskDlg::Ok);
}

void TSetupDiskDlg::SetupWindow() {
    TDialog::SetupWindow();
    setDialogCaption(*this, caption_);
    setControlText(*this, IDC_SETUPDISKPROMPT,
                   "Please insert disk " + std::to_string(disk_) +
                       ", and give the folder that holds it:");
    folderEdit_.SetText(utf8ToWindows(folder_).c_str());
}

void TSetupDiskDlg::Ok() {
    char text[1024];
    folderEdit_.GetText(text, sizeof text);
    std::string folder = windowsToUtf8(text);
    TFailure failure;
    if (!TInstaller::readDisk(disk_, folder, script_, &failure)) {
        if (failure.message == kIncorrectDisk) {
            messageBox(kIncorrectDisk, TMessageStyle::ExclamationOk, caption_.c_str());
        } else {
            showFailure(caption_, failure);
        }
        return;
    }
    folder_ = folder;
    CloseWindow(IDOK);
}
