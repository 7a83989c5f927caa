// The window system of a windowed program.
#include "platform/qt/windowsystem.h"

#include "platform/qt/qthost.h"

#include <QApplication>

TWindowSystem::TWindowSystem(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)), host_(std::make_unique<TQtHost>()) {
}

TWindowSystem::~TWindowSystem() = default;

void processPendingEvents() {
    QCoreApplication::processEvents();
}
