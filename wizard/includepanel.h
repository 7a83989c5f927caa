// The include panel: the last panel of a search. The user ticks which field
// groups go into the export and picks the delimiter after each; "GO!"
// copies the selected records to the clipboard and ends the whole search.
// With record counts shown, a line below says how many records are
// selected, of all records: the number "GO!" copies.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"

class TIncludePanelDlg : public TDialog {
  public:
    TIncludePanelDlg(TWindow* parent, const char* resourceName);

    void SetupWindow() override;
    void Ok(TMessage& msg);
    void RTIncludePanel122(TMessage& msg);
    void Check1(TMessage& msg);
    void Check2(TMessage& msg);
    void Check3(TMessage& msg);
    void Check4(TMessage& msg);

  private:
    // A drop-down list is enabled while the box of its group is ticked.
    void followBox(int group);

    TCheckBox boxes_[5];          // name, address, phone, fax, contact
    TComboBox delimiterLists_[4]; // after name, address, phone, fax
};
