// The installer's start dialog: the title of the script as its caption, the
// destination folder to confirm or change, "View Document File..." when the
// script names a document command, and the script's prerun command started
// 600 ms after the dialog opens.
#pragma once

#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"

class TInstaller;

class TSetupStartDlg : public TDialog {
  public:
    TSetupStartDlg(TWindow* parent, TInstaller& installer);
    void SetupWindow() override;

  private:
    void Continue();
    void ViewDocument();
    void Prerun();

    TInstaller& installer_;
    TEdit destination_;
    TButton viewDocument_;
};
