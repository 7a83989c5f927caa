// The region panel: the regions in which the selected records lie; the chosen ones narrow the
// selection.
#pragma once

#include "wizard/listpicker.h"

class TRegionPanelDlg : public TListPickerDlg {
  public:
    TRegionPanelDlg(TWindow* parent, const char* resourceName);

    void RTRegionPanel122(TMessage& msg);
    void AddRegion(TMessage& msg) { addItem(msg); }
    void RemoveRegion(TMessage& msg) { removeItem(msg); }

  protected:
    TStringBlock choices() const override;
    bool applyChoice() override;
    TDialog* nextPanel() override;
    TEntryCounts countEntries() const override;
};
