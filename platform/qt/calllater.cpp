// Delayed calls over Qt's single-shot timers.
#include "platform/qt/calllater.h"

#include "platform/qt/window.h"

#include <QTimer>
#include <QWidget>

void callLater(int milliseconds, std::function<void()> call, const TWindow* owner) {
    if (owner && owner->widget()) {
        QTimer::singleShot(milliseconds, owner->widget(), std::move(call));
        return;
    }
    QTimer::singleShot(milliseconds, std::move(call));
}
