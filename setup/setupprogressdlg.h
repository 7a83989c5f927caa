// The window shown while the disks are copied: the item being copied and a
// progress bar over the items of the disk. It is shown modelessly, so that
// the question for the next disk can open over it.
#pragma once

#include "platform/qt/dialog.h"
#include "platform/qt/progressbar.h"
#include "platform/qt/static.h"

#include <string>

struct TCopyProgress;

class TSetupProgressDlg : public TDialog {
  public:
    TSetupProgressDlg(TWindow* parent, std::string caption);
    void SetupWindow() override;

    // Shows how far the copying is and lets the window repaint.
    void update(const TCopyProgress& progress);

  private:
    // The bar is full before the first item is counted.
    void showBar(int done, int count);

    std::string caption_;
    TStatic copying_;
    TProgressBar bar_;
};
