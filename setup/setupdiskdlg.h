// The question for a further disk: the folder that holds disk n, refused
// with "Incorrect disk!" until its script carries that disk's number.
#pragma once

#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/static.h"

#include <string>

struct TSetupScript;

class TSetupDiskDlg : public TDialog {
  public:
    // folder holds the folder proposed and receives the one accepted;
    // script receives that disk's script. caption is the script's title.
    TSetupDiskDlg(TWindow* parent, int disk, std::string& folder, TSetupScript& script,
                  std::string caption);
    void SetupWindow() override;

  private:
    void Ok();

    int disk_;
    std::string& folder_;
    TSetupScript& script_;
    std::string caption_;
    TEdit folderEdit_;
    TStatic prompt_;
};
