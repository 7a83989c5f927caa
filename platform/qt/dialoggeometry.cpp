// Dialog units to pixels for the controls and the window of a dialog.
#include "platform/qt/dialoggeometry.h"

#include "platform/qt/dialogtemplate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// A static text that its box cannot hold at the dialog's font gets a smaller
// font, so that no word of it is lost to a substitute font that runs wider
// than the template's.
void fitText(QLabel* label, const QRect& box) {
    QFont font = label->font();
    const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
    for (qreal size = font.pointSizeF(); size >= 6.0; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect need =
            QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 100000), flags, label->text());
        if (need.width() <= box.width() && need.height() <= box.height()) {
            break;
        }
    }
    if (font.pointSizeF() != label->font().pointSizeF()) {
        label->setFont(font);
    }
}

QRect controlRect(const TControlTemplate& c, const QWidget* w, const TDialogUnits& units) {
    QRect r = units.toPixels(c.x, c.y, c.cx, c.cy);
    if (c.kind == TControlKind::BitmapButton) {
        r.setSize(w->sizeHint().isValid() ? w->sizeHint() : w->size());
    } else if (c.kind == TControlKind::DropDownList || c.kind == TControlKind::SortedEditCombo) {
        r.setHeight(w->sizeHint().height());
    }
    return r;
}

} // namespace

QRect placeControl(const TControlTemplate& c, QWidget* w, const TDialogUnits& units) {
    const QRect r = controlRect(c, w, units);
    w->setGeometry(r);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        fitText(label, r);
    }
    return r;
}

QSize clientExtent(const TDialogTemplate& tmpl, const TDialogUnits& units) {
    return units.toPixels(0, 0, tmpl.cx, tmpl.cy).size();
}

void placeWindow(QWidget* window, const TDialogTemplate& tmpl, const TDialogUnits& units,
                 const QWidget* parentClient) {
    if (parentClient) {
        const QPoint origin = parentClient->mapToGlobal(QPoint(0, 0));
        window->move(origin + QPoint(units.toPixelsX(tmpl.x), units.toPixelsY(tmpl.y)));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}
