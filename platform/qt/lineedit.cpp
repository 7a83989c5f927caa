// The widget of an edit field and the focus notifications it sends.
#include "platform/qt/lineedit.h"

#include "platform/qt/dialog.h"

#include <limits>

TLineEdit::TLineEdit(TDialog* dialog, int id, QWidget* parent)
    : QLineEdit(parent), dialog_(dialog), id_(id) {
    // The fields take any amount of text; values are cut when they are saved.
    setMaxLength(std::numeric_limits<int>::max());
}

void TLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    dialog_->notify(id_, EN_SETFOCUS);
}

void TLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    dialog_->notify(id_, EN_KILLFOCUS);
}
