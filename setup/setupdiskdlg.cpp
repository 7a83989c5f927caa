// The question for a further disk.
#include "setup/setupdiskdlg.h"

#include "base/charset.h"
#include "platform/qt/failurebox.h"
#include "resources/setupids.h"
#include "setup/installer.h"

// Asks for the folder of one further disk and closes with IDOK only once TInstaller::readDisk
// accepts it. The folder and the script are references to the caller's variables, which must
// outlive the dialog and carry the answer back.
TSetupDiskDlg::TSetupDiskDlg(TWindow* parent, int disk, std::string& folder, TSetupScript& script,
                             std::string caption)
    : TDialog(parent, kSetupDiskResource), disk_(disk), folder_(folder), script_(script),
      caption_(std::move(caption)), folderEdit_(this, IDC_SETUPDISKFOLDER),
      prompt_(this, IDC_SETUPDISKPROMPT) {
    onClick(IDOK, &TSetupDiskDlg::Ok);
}

void TSetupDiskDlg::SetupWindow() {
    TDialog::SetupWindow();
    SetCaption(caption_);
    prompt_.SetText("Please insert disk " + std::to_string(disk_) +
                    ", and give the folder that holds it:");
    folderEdit_.SetText(utf8ToWindows(folder_).c_str());
}

void TSetupDiskDlg::Ok() {
    char text[1024];
    folderEdit_.GetText(text, sizeof text);
    std::string folder = windowsToUtf8(text);
    TFailure failure;
    // Every refusal returns without closing, so the user can correct the folder and try again.
    if (!TInstaller::readDisk(disk_, folder, script_, &failure)) {
        if (failure.message == kIncorrectDisk) {
            messageBox(kIncorrectDisk, TMessageStyle::ExclamationOk, caption_.c_str());
        } else {
            reportStop(failure, caption_);
        }
        return;
    }
    // Set only after acceptance, so leaving the dialog keeps the caller's proposed folder.
    folder_ = folder;
    CloseWindow(IDOK);
}
