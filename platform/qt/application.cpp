// The application object and its run.
#include "platform/qt/application.h"

#include "platform/qt/dialog.h"
#include "platform/qt/dialogwindow.h"

#include <QApplication>

TApplication::TApplication(const char* name) : name_(name ? name : "") {
    QCoreApplication::setApplicationName(QString::fromStdString(name_));
}

TApplication::~TApplication() {
    delete MainWindow;
}

int TApplication::Run() {
    InitMainWindow();
    if (!MainWindow) {
        return Status;
    }
    MainWindow->Create();
    // The run ends when the main window closes, not when the last window
    // does: the help window may still be open.
    QApplication::setQuitOnLastWindowClosed(false);
    if (auto* window = static_cast<TDialogWindow*>(MainWindow->widget())) {
        window->onClosed = [] { QCoreApplication::quit(); };
        if (!window->windowIcon().isNull()) {
            QApplication::setWindowIcon(window->windowIcon());
        }
    }
    MainWindow->Show();
    QApplication::exec();
    delete MainWindow;
    MainWindow = nullptr;
    return Status;
}
