// Notes beside check boxes.
#include "platform/qt/boxnotes.h"

#include "platform/qt/checkbox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/qttext.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// In the boxes' own font, a few pixels away from their texts and from the
// next box.
constexpr int kNoteGap = 4;

// Puts one label into the gap between the end of the box's text and a right limit, which starts at
// rightEdge and moves left for other boxes in the same row. The cast is unchecked because
// addBoxNotes has already tested each widget.
void addNote(QWidget* client, const std::vector<QWidget*>& boxes, size_t index,
             const TBoxNote& note, int rightEdge) {
    auto* box = static_cast<QCheckBox*>(boxes[index]);
    const QRect place = box->geometry();
    int right = rightEdge;
    for (const QWidget* other : boxes) {
        const QRect r = other->geometry();
        // Two boxes share a row when their vertical spans overlap, so tops that differ by a few
        // pixels still count. A neighbour whose left is 200 brings the limit down to 200 - 2 * 4 =
        // 192.
        if (r.left() > place.left() && r.top() < place.bottom() && r.bottom() > place.top())
            right = std::min(right, r.left() - 2 * kNoteGap);
    }
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The style tells where the text starts after the tick mark. The rectangle is relative to the
    // box, so the box's own left is added below.
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const int left = place.left() + contents.left() +
                     box->fontMetrics().horizontalAdvance(box->text()) + kNoteGap;

    auto* label = new QLabel(client);
    label->setObjectName(QString::fromStdString(note.name));
    label->setFont(box->font());
    const QString full = toQt(note.full);
    const int room = right - left;
    // Measured in the font set above, so setFont has to come first. With left 120 and right 192
    // the room is 72 pixels: a full text 80 wide gives way to the brief one, which is not
    // measured.
    label->setText(label->fontMetrics().horizontalAdvance(full) <= room ? full : toQt(note.brief));
    label->setToolTip(full);
    label->setAccessibleDescription(full);
    box->setAccessibleDescription(full);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The room is negative when the box's text reaches past the limit; the width is then held at
    // 0.
    label->setGeometry(left, place.top(), std::max(right - left, 0), place.height());
    label->show();
}

} // namespace

void addBoxNotes(TDialog& dialog, const std::vector<TBoxNote>& notes, int rightMargin) {
    std::vector<QWidget*> boxes;
    for (const TBoxNote& note : notes) {
        // The cast also gives null for a control that has no widget yet. Every box is checked and
        // collected before the first note is placed, since addNote compares each box with all the
        // others.
        if (!qobject_cast<QCheckBox*>(note.box->widget()))
            layerFailure("control " + std::to_string(note.box->Id()) + " is not a check box");
        boxes.push_back(note.box->widget());
    }
    QWidget* client = dialog.clientWidget();
    const int rightEdge = client->width() - dialog.dialogUnits().toPixelsX(rightMargin);
    for (size_t i = 0; i < notes.size(); ++i)
        addNote(client, boxes, i, notes[i], rightEdge);
}
