// The application object of the windowed program.
#include "shell/tourbookapp.h"

#include "resources/tourbkid.h"
#include "shell/mainwindow.h"

Ttourbook::~Ttourbook() = default;

void Ttourbook::InitMainWindow() {
    MainWindow = new TMainWindow(nullptr, kMainWindowResource);
}
