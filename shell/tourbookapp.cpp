// The application object of the windowed program.
#include "shell/tourbookapp.h"

#include "shell/mainwindow.h"
#include "resources/tourbkid.h"

Ttourbook::~Ttourbook() = default;

void Ttourbook::InitMainWindow() {
    MainWindow = new TMainWindow(nullptr, kMainWindowResource);
}
