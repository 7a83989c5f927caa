// The application object of the windowed program.
#include "shell/tourbookapp.h"

#include "platform/qt/calllater.h"
#include "resources/tourbkid.h"
#include "shell/mainwindow.h"
#include "shell/options.h"

Ttourbook::~Ttourbook() = default;

void Ttourbook::InitMainWindow() {
    loadRecordCountsOption();
    auto* window = new TMainWindow(nullptr, kMainWindowResource);
    MainWindow = window;
    if (!startSearch_.empty()) {
        // Once the run has shown the window, with the database loaded.
        callLater(0, [window, path = startSearch_] { window->runSavedSearch(path); });
    }
}
