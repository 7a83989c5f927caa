// The music types panel.
#include "wizard/mtypespanel.h"

TMusicTypesPanelDlg::TMusicTypesPanelDlg(TWindow* parent, const char* resourceName,
                                         int32_t& musicTypes)
    : TDialog(parent, resourceName), musicTypes_(musicTypes) {
    for (int bit = 0; bit < kMusicTypeCount; ++bit)
        boxes_[bit] = std::make_unique<TCheckBox>(this, kFirstMusicTypeBox + bit);
    onClick(kSelectAllTypesButton, &TMusicTypesPanelDlg::SelectAllTypes);
    onClick(kDeselectAllTypesButton, &TMusicTypesPanelDlg::DeselectAllTypes);
    onClick(kNextButton, &TMusicTypesPanelDlg::Ok);
}

TMusicTypesPanelDlg::~TMusicTypesPanelDlg() = default;

void TMusicTypesPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    const uint32_t set = static_cast<uint32_t>(musicTypes_);
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        if (set & (1u << bit))
            boxes_[bit]->Check();
    }
}

void TMusicTypesPanelDlg::setAllButUnknown(bool ticked) {
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        if (kFirstMusicTypeBox + bit != kUnknownBox)
            boxes_[bit]->SetCheck(ticked ? BF_CHECKED : BF_UNCHECKED);
    }
}

void TMusicTypesPanelDlg::SelectAllTypes(TMessage&) {
    setAllButUnknown(true);
}

void TMusicTypesPanelDlg::DeselectAllTypes(TMessage&) {
    setAllButUnknown(false);
}

void TMusicTypesPanelDlg::Ok(TMessage&) {
    // Built from nothing, so bits that no box shows are cleared.
    uint32_t set = 0;
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        if (boxes_[bit]->GetCheck() == BF_CHECKED)
            set |= 1u << bit;
    }
    musicTypes_ = static_cast<int32_t>(set);
    // The caller learns the choice from the set alone: OK ends the panel as
    // a close request does.
    CloseWindow(kBackOrCancel);
}
