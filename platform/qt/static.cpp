// Static texts set by the panels.
#include "platform/qt/static.h"

#include "platform/qt/qttext.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
// Changes the text of a QLabel that labelOf finds anew on each call; a missing widget or one of
// another class ends the program there, so the setters use the result unchecked.
QLabel* labelOf(const TControl& c) {
    auto* label = qobject_cast<QLabel*>(c.widget());
    if (!label) {
        layerFailure(
            "control " + std::to_string(c.Id()) +
            (c.widget() ? " is not a static text" : " was used before its dialog's window exists"));
    }
    return label;
}
} // namespace

void TStatic::SetText(const std::string& text) {
    labelOf(*this)->setText(toQt(text));
}

void TStatic::SetUnicodeText(const std::string& utf8) {
    labelOf(*this)->setText(QString::fromStdString(utf8));
}

void TStatic::SetElidedText(const std::string& utf8) {
    QLabel* label = labelOf(*this);
    const QString text = QString::fromStdString(utf8);
    // The cut is measured with the label's present font and width, so it fits the size at the time
    // of the call.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
    label->setAccessibleName(text);
}
