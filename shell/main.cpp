// The entry of the windowed program. The command line is not interpreted.
#include "datastore/datafiles.h"
#include "base/host.h"
#include "platform/qt/customcontrols.h"
#include "platform/qt/qthost.h"
#include "resources/registration.h"
#include "shell/tourbookapp.h"

#include <QApplication>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // Lets the desktop match the windows with the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tourbook"));
    TQtHost qtHost;
    registerProgramTemplates();

    const bool customControls = loadCustomControls();
    if (!customControls)
        messageBox("Unable to load Borland Controls", TMessageStyle::StopOk, "System Error");

    // The data files stay the ones of the directory the program started in,
    // whatever directory a file dialog browses to later.
    if (char* cwd = getcwd(nullptr, 0)) {
        setDataDirectory(cwd);
        std::free(cwd);
    }

    int status;
    {
        Ttourbook application("Tourbook");
        status = application.Run();
    }
    if (customControls)
        unloadCustomControls();
    return status;
}
