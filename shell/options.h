// The options panel: which region scheme is in force, the program's own
// ("Tourbook") or NACA's.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"

class TOptionsPanelDlg : public TDialog {
  public:
    TOptionsPanelDlg(TWindow* parent, const char* resourceName);
    ~TOptionsPanelDlg() override;

    // Selects the button of the scheme in force.
    void SetupWindow() override;
    // Switches to the chosen scheme when it is not the one in force, then
    // closes the panel.
    void Ok(TMessage& msg);

  private:
    TRadioButton tourbookRegions;
    TRadioButton nacaRegions;
};
