// "BorBtn": picture buttons.
#include "bwcc/bwccwidgets.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionFocusRect>

TPictureButton::TPictureButton(QWidget* parent, const QPixmap& picture)
    : QAbstractButton(parent), picture_(picture) {
    setFocusPolicy(Qt::StrongFocus);
    // The initializer list has already set picture_, so sizeHint can measure it here.
    resize(sizeHint());
}

QSize TPictureButton::sizeHint() const {
    // A pixmap 200 pixels wide with a device pixel ratio of 2 counts as 100.
    return picture_.isNull() ? QSize(64, 32) : picture_.deviceIndependentSize().toSize();
}

void TPictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pressed, the picture sinks by one pixel.
    const QPoint at = isDown() ? QPoint(1, 1) : QPoint(0, 0);
    if (picture_.isNull()) {
        p.fillRect(rect(), bwcc::recess());
    } else if (isEnabled()) {
        p.drawPixmap(at, picture_);
    } else {
        p.drawPixmap(at, QIcon(picture_).pixmap(picture_.size(), QIcon::Disabled));
    }
    if (isDown()) {
        p.setPen(bwcc::shadow());
        // A one-pixel pen reaches one pixel beyond the rectangle's width and height; without the
        // -1 the right and bottom edges would be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}
