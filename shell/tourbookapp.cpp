// The application object of the windowed program.
#include "shell/tourbookapp.h"

#include "resources/tourbkid.h"
#include "shell/mainwindow.h"
#include "shell/options.h"

Ttourbook::~Ttourbook() = default;

void Ttourbook::InitMainWindow() {
    loadRecordCountsOption();
    MainWindow = new TMainWindow(nullptr, kMainWindowResource);
}

void Ttourbook::MainWindowShown() {
    // The search's message comes over the main window, with the database
    // loaded.
    if (!startSearch_.empty()) {
        static_cast<TMainWindow*>(MainWindow)->runSavedSearch(startSearch_);
    }
}
