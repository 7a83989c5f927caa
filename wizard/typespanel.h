// The business types panel: the first panel of a search, opened by
// "&New Search". It starts the search afresh from every record, keeps the
// chosen business types, asks for the music types and opens the select-by
// panel.
#pragma once

#include "wizard/listpicker.h"

class TTypesPanelDlg : public TListPickerDlg {
  public:
    TTypesPanelDlg(TWindow* parent, const char* resourceName);
    ~TTypesPanelDlg() override;

    void RTTypesPanel122(TMessage& msg);
    void AddType(TMessage& msg) { addItem(msg); }
    void RemoveType(TMessage& msg) { removeItem(msg); }

  protected:
    TStringBlock choices() const override;
    bool applyChoice() override;
    TDialog* nextPanel() override;
    // Counts every record, whatever the selection holds, and holds their
    // number for the panels of the search.
    TEntryCounts countEntries() const override;
    bool choosesFromSelection() const override { return false; }
};
