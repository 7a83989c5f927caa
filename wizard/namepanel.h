// The name panel: the business name of every selected record; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TNamePanelDlg : public TListPickerDlg {
  public:
    TNamePanelDlg(TWindow* parent, const char* resourceName);

    void RTNamePanel122(TMessage& msg);
    void AddName(TMessage& msg) { addItem(msg); }
    void RemoveName(TMessage& msg) { removeItem(msg); }

  protected:
    TStringBlock choices() const override;
    bool applyChoice() override;
    TDialog* nextPanel() override;
    TEntryCounts countEntries() const override;
};
