// "BorShade": shaded frames that group controls or band a heading.
#include "bwcc/bwccwidgets.h"

#include <QPainter>

TShadeFrame::TShadeFrame(QWidget* parent, bool raised) : QFrame(parent), raised_(raised) {}

void TShadeFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // Recessed: the inside sits a shade darker, lit from the top left, so
    // the frame's top and left edges fall in shadow. Raised: the reverse.
    p.fillRect(r, raised_ ? bwcc::face().lighter(104) : bwcc::recess());
    const QColor topLeft = raised_ ? bwcc::light() : bwcc::shadow();
    const QColor bottomRight = raised_ ? bwcc::shadow() : bwcc::light();
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
