// The music types panel.
#include "wizard/mtypespanel.h"

#include "platform/qt/boxnotes.h"
#include "search/recordcounts.h"
#include "wizard/countsoption.h"
#include "wizard/panelcounts.h"

#include <string>
#include <vector>

TMusicTypesPanelDlg::TMusicTypesPanelDlg(TWindow* parent, const char* resourceName,
                                         int32_t& musicTypes)
    : TDialog(parent, resourceName), musicTypes_(musicTypes) {
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        boxes_[bit] = std::make_unique<TCheckBox>(this, kFirstMusicTypeBox + bit);
        // The boxes tick themselves; the count line follows them.
        onClick(kFirstMusicTypeBox + bit, &TMusicTypesPanelDlg::BoxClicked);
    }
    onClick(kSelectAllTypesButton, &TMusicTypesPanelDlg::SelectAllTypes);
    onClick(kDeselectAllTypesButton, &TMusicTypesPanelDlg::DeselectAllTypes);
    onClick(kNextButton, &TMusicTypesPanelDlg::Ok);
}

TMusicTypesPanelDlg::~TMusicTypesPanelDlg() = default;

void TMusicTypesPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    const uint32_t set = static_cast<uint32_t>(musicTypes_);
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        if (set & (1u << bit))
            boxes_[bit]->Check();
    }
    if (showRecordCounts())
        showCounts();
}

void TMusicTypesPanelDlg::showCounts() {
    const TIndexCounts counts = countByMusicType();
    selected_ = counts.total;
    counting_ = true;
    countLine_ = addCountLine(*this, "");
    showCountLine();
    // Beside each box's text, up to the next box of its row or the frame
    // around the boxes: the number in full when there is room for it, else
    // shortened; tool tips and accessibility tools have it in full.
    std::vector<TBoxNote> notes;
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        const int32_t count = counts.of(bit);
        notes.push_back({boxes_[bit].get(), formatCount(count), shortCount(count),
                         "recordCount" + std::to_string(kFirstMusicTypeBox + bit)});
    }
    addBoxNotes(*this, notes, 8);
}

void TMusicTypesPanelDlg::showCountLine() {
    if (!counting_)
        return;
    setCountLine(countLine_, countLineText(selected_, allRecordsCount()) +
                                 "; chosen: " + formatCount(countSharingMusicTypes(tickedSet())));
}

uint32_t TMusicTypesPanelDlg::tickedSet() const {
    uint32_t set = 0;
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        if (boxes_[bit]->GetCheck() == BF_CHECKED)
            set |= 1u << bit;
    }
    return set;
}

void TMusicTypesPanelDlg::BoxClicked(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        showCountLine();
}

void TMusicTypesPanelDlg::setAllButUnknown(bool ticked) {
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        if (kFirstMusicTypeBox + bit != kUnknownBox)
            boxes_[bit]->SetCheck(ticked ? BF_CHECKED : BF_UNCHECKED);
    }
    showCountLine();
}

void TMusicTypesPanelDlg::SelectAllTypes(TMessage&) {
    setAllButUnknown(true);
}

void TMusicTypesPanelDlg::DeselectAllTypes(TMessage&) {
    setAllButUnknown(false);
}

void TMusicTypesPanelDlg::Ok(TMessage&) {
    // Built from nothing, so bits that no box shows are cleared.
    musicTypes_ = static_cast<int32_t>(tickedSet());
    // The caller learns the choice from the set alone: OK ends the panel as
    // a close request does.
    CloseWindow(kBackOrCancel);
}
