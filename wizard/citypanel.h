// The city panel: every distinct city of the selected records; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TCityPanelDlg : public TListPickerDlg {
  public:
    TCityPanelDlg(TWindow* parent, const char* resourceName);

    void SetupWindow() override;
    void Ok(TMessage& msg);
    void RTCityPanel122(TMessage& msg);
    void AddCity(TMessage& msg);
    void RemoveCity(TMessage& msg);
};
