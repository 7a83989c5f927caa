// The state panel: the states of the selected records, by full name; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TStatePanelDlg : public TListPickerDlg {
  public:
    TStatePanelDlg(TWindow* parent, const char* resourceName);

    void SetupWindow() override;
    void Ok(TMessage& msg);
    void RTStatePanel122(TMessage& msg);
    void AddState(TMessage& msg);
    void RemoveState(TMessage& msg);
};
