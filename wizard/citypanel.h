// The city panel: every distinct city of the selected records; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TCityPanelDlg : public TListPickerDlg {
  public:
    TCityPanelDlg(TWindow* parent, const char* resourceName);

    void RTCityPanel122(TMessage& msg);
    void AddCity(TMessage& msg) { addItem(msg); }
    void RemoveCity(TMessage& msg) { removeItem(msg); }

  protected:
    TStringBlock choices() const override;
    bool applyChoice() override;
    TDialog* nextPanel() override;
    TEntryCounts countEntries() const override;
    bool choicesFromCounts() const override { return true; }
    TStringBlock choicesFrom(const TEntryCounts& counts) const override;
};
