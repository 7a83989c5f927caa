// The state panel: the states of the selected records, by full name; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TStatePanelDlg : public TListPickerDlg {
  public:
    TStatePanelDlg(TWindow* parent, const char* resourceName);

    void RTStatePanel122(TMessage& msg);
    void AddState(TMessage& msg) { addItem(msg); }
    void RemoveState(TMessage& msg) { removeItem(msg); }

  protected:
    TStringBlock choices() const override;
    bool applyChoice() override;
    TDialog* nextPanel() override;
    TEntryCounts countEntries() const override;
};
