// The music types panel: seventeen boxes, one per music type, over a music
// type set that the caller owns. OK rebuilds the set from the boxes; a close
// request from the window system leaves it as it was. With record counts
// shown, a line below says how many records are selected, of all records,
// and how many of them the ticked types keep, and beside each box stands
// the number of selected records of its type.
#pragma once

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/textline.h"
#include "resources/wizardids.h"

#include <cstdint>
#include <memory>

class TMusicTypesPanelDlg : public TDialog {
  public:
    TMusicTypesPanelDlg(TWindow* parent, const char* resourceName, int32_t& musicTypes);
    ~TMusicTypesPanelDlg() override;

    void SetupWindow() override;
    void SelectAllTypes(TMessage& msg);
    void DeselectAllTypes(TMessage& msg);
    void Ok(TMessage& msg);

  private:
    // Ticks or unticks every box but "Unknown".
    void setAllButUnknown(bool ticked);
    // The line and the number beside each box.
    void showCounts();
    // The line again, after the ticks changed.
    void showCountLine();
    // The music type set the boxes show.
    uint32_t tickedSet() const;
    // A box was clicked: the line follows its tick.
    void BoxClicked(TMessage& msg);

    int32_t& musicTypes_;
    std::unique_ptr<TCheckBox> boxes_[kMusicTypeBoxCount];
    TTextLine countLine_;
    bool counting_ = false;
    int32_t selected_ = 0;
};
