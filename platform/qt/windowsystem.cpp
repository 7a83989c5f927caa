// The window system of a windowed program.
#include "platform/qt/windowsystem.h"

#include "platform/qt/qthost.h"
#include "platform/qt/resourceimages.h"

#include <QApplication>

// Ties Qt's application object and the host to one lifetime; the initializers run in member order,
// so the application exists before the host is made.
TWindowSystem::TWindowSystem(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)), host_(std::make_unique<TQtHost>()) {
}

// Defined here because unique_ptr needs the complete types to delete them.
TWindowSystem::~TWindowSystem() = default;

void TWindowSystem::SetProgramIcon(const char* iconName) {
    QApplication::setWindowIcon(resourceIcon(iconName));
}

void processPendingEvents() {
    QCoreApplication::processEvents();
}
