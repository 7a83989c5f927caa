// Lines of text below a dialog's controls.
#include "platform/qt/textline.h"

#include "platform/qt/qttext.h"

#include <QLabel>

void TTextLine::SetText(const std::string& text) {
    if (label_)
        label_->setText(toQt(text));
}
