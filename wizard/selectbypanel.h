// The select-by panel: which location panels follow (region, state, city,
// business name). It applies no filter itself.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"

class TSelectByPanelDlg : public TDialog {
  public:
    TSelectByPanelDlg(TWindow* parent, const char* resourceName);

    void Ok(TMessage& msg);
    void RTSelectByPanel122(TMessage& msg);

  private:
    TCheckBox region_;
    TCheckBox state_;
    TCheckBox city_;
    TCheckBox name_;
};
