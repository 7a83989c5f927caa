// The select-by panel: which location panels follow (region, state, city,
// business name). It applies no filter itself. With record counts shown, a
// line below says how many records are selected, of all records.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"

#include <cstdint>

class TSelectByPanelDlg : public TDialog {
  public:
    TSelectByPanelDlg(TWindow* parent, const char* resourceName);

    void SetupWindow() override;
    void Ok(TMessage& msg);
    void RTSelectByPanel122(TMessage& msg);

  private:
    // The line, for the selection as it is now.
    void showCountLine();

    int32_t allRecords_ = 0;
    TTextLine countLine_;
    TCheckBox region_;
    TCheckBox state_;
    TCheckBox city_;
    TCheckBox name_;
};
