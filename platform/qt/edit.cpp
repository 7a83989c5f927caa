// One-line edit fields.
#include "platform/qt/edit.h"

#include "platform/qt/dialog.h"
#include "platform/qt/qttext.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {
// A qobject_cast of null gives null, so a control without a widget and one of another type both
// reach the failure branch; the message tells them apart.
QLineEdit* editOf(const TControl& c) {
    auto* edit = qobject_cast<QLineEdit*>(c.widget());
    if (!edit) {
        layerFailure(
            "control " + std::to_string(c.Id()) +
            (c.widget() ? " is not an edit field" : " was used before its dialog's window exists"));
    }
    return edit;
}
} // namespace

int TEdit::GetText(char* buffer, int maxChars) const {
    return copyToBuffer(fromQt(editOf(*this)->text()), buffer, maxChars);
}

int TEdit::GetTextLen() const {
    // QString counts UTF-16 units, so a character beyond U+FFFF counts as two.
    return static_cast<int>(editOf(*this)->text().size());
}

void TEdit::SetText(const char* text) {
    QLineEdit* edit = editOf(*this);
    const QString value = toQt(text);
    if (edit->text() == value) {
        // Qt is silent when nothing changes; the program hears of every set.
        dialog()->notify(Id(), EN_CHANGE);
        return;
    }
    edit->setText(value); // textChanged: EN_CHANGE, before setText returns
}

void TEdit::SetSelection(int start, int end) {
    QLineEdit* edit = editOf(*this);
    const int length = static_cast<int>(edit->text().size());
    start = std::clamp(start, 0, length);
    // Any negative end means the end of the text: with 5 characters, (2, -1) becomes 2 to 5 and
    // selects three.
    end = end < 0 ? length : std::clamp(end, 0, length);
    if (start == end) {
        edit->deselect();
        edit->setCursorPosition(end);
        return;
    }
    // The length is negative when start lies after end: (4, 1) passes -3, which selects characters
    // 1 to 3 and leaves the caret at 1.
    edit->setSelection(start, end - start);
}

void TEdit::Insert(const char* text) {
    editOf(*this)->insert(toQt(text));
}

std::string TEdit::GetUnicodeText(int maxChars) const {
    const QString text = editOf(*this)->text();
    // The cut comes before the conversion, so the result can hold more than maxChars bytes.
    return (maxChars < 0 ? text : text.left(maxChars)).toStdString();
}

void TEdit::InsertUnicode(const std::string& utf8) {
    editOf(*this)->insert(QString::fromStdString(utf8));
}

int TEdit::GetLineLength(int line) const {
    (void)line;
    return GetTextLen();
}
