// Dialog units to pixels for the controls and the window of a dialog.
#include "platform/qt/dialoggeometry.h"

#include "platform/qt/dialogtemplate.h"
#include "platform/qt/listview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <algorithm>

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
    } else if (const auto* list = dynamic_cast<const TListView*>(w)) {
        // A list shows whole rows: the last is never cut in half.
        r.setHeight(list->wholeRowsHeight(r.height()));
    }
    return r;
}

// What the window system adds around a window before it is shown, when its
// frame is not known yet: the frame of the parent's window when that has a
// title bar too, else the style's title bar and a thin border.
QMargins frameMargins(const QWidget* window, const QWidget* parentClient) {
    if (window->windowFlags() & Qt::FramelessWindowHint) {
        return {};
    }
    if (parentClient) {
        const QWidget* parent = parentClient->window();
        if (parent->isVisible() && !(parent->windowFlags() & Qt::FramelessWindowHint)) {
            const QRect outer = parent->frameGeometry();
            const QRect inner = parent->geometry();
            return {inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        }
    }
    constexpr int kBorder = 4;
    return {kBorder, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), kBorder, kBorder};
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

QPoint keepInside(const QRect& frame, const QRect& area) {
    int x = frame.x();
    int y = frame.y();
    if (frame.right() > area.right()) {
        x = area.right() - frame.width() + 1;
    }
    if (frame.bottom() > area.bottom()) {
        y = area.bottom() - frame.height() + 1;
    }
    // A window larger than the area keeps its top left corner, with its
    // title bar and menu, on the screen.
    return {std::max(x, area.left()), std::max(y, area.top())};
}

void placeWindow(QWidget* window, const TDialogTemplate& tmpl, const TDialogUnits& units,
                 const QWidget* parentClient) {
    QPoint place;
    QScreen* screen = nullptr;
    if (parentClient) {
        const QPoint origin = parentClient->mapToGlobal(QPoint(0, 0));
        place = origin + QPoint(units.toPixelsX(tmpl.x), units.toPixelsY(tmpl.y));
        screen = QGuiApplication::screenAt(origin);
        if (!screen) {
            screen = parentClient->screen();
        }
    } else if ((screen = QGuiApplication::primaryScreen())) {
        const QRect area = screen->availableGeometry();
        place = area.center() - QPoint(window->width() / 2, window->height() / 2);
    } else {
        return;
    }
    if (screen) {
        // A window's place is that of its frame's top left corner.
        const QRect frame(place, window->size().grownBy(frameMargins(window, parentClient)));
        place = keepInside(frame, screen->availableGeometry());
    }
    window->move(place);
}
