// The music types panel.
#include "wizard/mtypespanel.h"

#include "search/recordcounts.h"
#include "wizard/countsoption.h"
#include "wizard/panelcounts.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
// The numbers beside the boxes: smaller than the boxes' texts, a few pixels
// away from them and from the next box.
constexpr double kNumberScale = 0.8;
constexpr int kNumberGap = 4;
} // namespace

TMusicTypesPanelDlg::TMusicTypesPanelDlg(TWindow* parent, const char* resourceName,
                                         int32_t& musicTypes)
    : TDialog(parent, resourceName), musicTypes_(musicTypes) {
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit)
        boxes_[bit] = std::make_unique<TCheckBox>(this, kFirstMusicTypeBox + bit);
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
    addCountLine(*this, countLineText(counts.total, allRecordsCount()));
    std::vector<QWidget*> boxes;
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit)
        boxes.push_back(controlWidget(kFirstMusicTypeBox + bit));
    // Inside the frame around the boxes.
    const int rightEdge = clientWidget()->width() - dialogUnits().toPixelsX(8);
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit)
        addBoxCount(boxes, bit, counts.of(bit), rightEdge);
}

void TMusicTypesPanelDlg::addBoxCount(const std::vector<QWidget*>& boxes, int bit, int32_t count,
                                      int rightEdge) {
    // A label of its own beside the box's text, up to the next box of its
    // row or the frame: the box's text stays as it is, and clicks on the
    // number go to the box.
    auto* box = static_cast<QCheckBox*>(boxes[static_cast<size_t>(bit)]);
    const QRect place = box->geometry();
    int right = rightEdge;
    for (const QWidget* other : boxes) {
        const QRect r = other->geometry();
        if (r.left() > place.left() && r.top() < place.bottom() && r.bottom() > place.top())
            right = std::min(right, r.left() - kNumberGap);
    }
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const int left = place.left() + contents.left() +
                     box->fontMetrics().horizontalAdvance(box->text()) + kNumberGap;

    auto* number = new QLabel(clientWidget());
    number->setObjectName(QStringLiteral("recordCount%1").arg(kFirstMusicTypeBox + bit));
    QFont font = box->font();
    font.setPointSizeF(font.pointSizeF() * kNumberScale);
    number->setFont(font);
    // The number in full when there is room for it, else shortened; tool
    // tips and accessibility tools have it in full.
    const QString exact = QString::fromStdString(formatCount(count));
    const int room = right - left;
    const QString shown = number->fontMetrics().horizontalAdvance(exact) <= room
                              ? exact
                              : QString::fromStdString(shortCount(count));
    number->setText(shown);
    number->setToolTip(exact);
    number->setAccessibleDescription(exact);
    box->setAccessibleDescription(exact);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    number->setGeometry(left, place.top(), std::max(right - left, 0), place.height());
    number->show();
}

void TMusicTypesPanelDlg::setAllButUnknown(bool ticked) {
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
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
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        if (boxes_[bit]->GetCheck() == BF_CHECKED)
            set |= 1u << bit;
    }
    musicTypes_ = static_cast<int32_t>(set);
    // The caller learns the choice from the set alone: OK ends the panel as
    // a close request does.
    CloseWindow(kBackOrCancel);
}
