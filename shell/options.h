// The options panel: which region scheme is in force, the program's own
// ("Tourbook") or NACA's, and whether the search panels show record counts.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"

class TOptionsPanelDlg : public TDialog {
  public:
    TOptionsPanelDlg(TWindow* parent, const char* resourceName);
    ~TOptionsPanelDlg() override;

    // Selects the button of the scheme in force and ticks "Show record
    // counts" when the counts are shown.
    void SetupWindow() override;
    // Switches to the chosen scheme when it is not the one in force, takes
    // the record counts option and stores it for the next run, then closes
    // the panel.
    void Ok(TMessage& msg);

  private:
    TRadioButton tourbookRegions;
    TRadioButton nacaRegions;
    TCheckBox showCounts;
};

// The record counts option between runs, in the program's settings: read
// at start-up (on when it was never stored) and stored by the panel's OK.
void loadRecordCountsOption();
void saveRecordCountsOption();
