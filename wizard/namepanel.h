// The name panel: the business name of every selected record; the chosen ones narrow the selection.
#pragma once

#include "wizard/listpicker.h"

class TNamePanelDlg : public TListPickerDlg {
  public:
    TNamePanelDlg(TWindow* parent, const char* resourceName);

    void SetupWindow() override;
    void Ok(TMessage& msg);
    void RTNamePanel122(TMessage& msg);
    void AddName(TMessage& msg);
    void RemoveName(TMessage& msg);
};
