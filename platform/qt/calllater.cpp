// Delayed calls over Qt's single-shot timers.
#include "platform/qt/calllater.h"

#include "platform/qt/window.h"

#include <QTimer>
#include <QWidget>

// Both forms only start a Qt timer and return, so the call runs later from the event loop, even
// for 0 milliseconds.
void callLater(int milliseconds, std::function<void()> call) {
    QTimer::singleShot(milliseconds, std::move(call));
}

void callLater(const TWindow& owner, int milliseconds, std::function<void()> call) {
    // An owner that has no window yet gets no timer, and its call is dropped at once.
    if (QWidget* window = owner.widget()) {
        QTimer::singleShot(milliseconds, window, std::move(call));
    }
}
