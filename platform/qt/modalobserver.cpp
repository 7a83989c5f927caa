// The observer of modal runs, and the one place modal runs start.
#include "platform/qt/modalobserver.h"

#include "platform/qt/modalrun.h"

#include <QDialog>
#include <QTimer>

namespace {
TModalObserver* currentObserver = nullptr;
}

void setModalObserver(TModalObserver* observer) {
    currentObserver = observer;
}
TModalObserver* modalObserver() {
    return currentObserver;
}

int runModal(QDialog* window, TModalRun& run) {
    bool started = false;
    TModalObserver* told = nullptr;
    // The observer is told from inside the run's event loop, once the window
    // is shown. The timer lives no longer than this call.
    QTimer tell;
    tell.setSingleShot(true);
    QObject::connect(&tell, &QTimer::timeout, window, [&] {
        if (window->isVisible() && currentObserver) {
            started = true;
            told = currentObserver;
            told->modalStarted(run);
        }
    });
    if (currentObserver) {
        tell.start(0);
    }
    const int result = window->exec();
    tell.stop();
    if (started && told == currentObserver) {
        told->modalEnded(run, result);
    }
    return result;
}

void notifyModeless(TModalRun& run) {
    if (currentObserver) {
        currentObserver->modalStarted(run);
    }
}
