// The application object and its run, and the check of the window system
// before the QApplication is made.
#include "platform/qt/application.h"

#include "platform/qt/dialog.h"
#include "platform/qt/dialogwindow.h"

#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The few calls of libxcb the check makes, found at run time in the library
// Qt's own xcb platform uses.
using TXcbConnect = void* (*)(const char*, int*);
using TXcbHasError = int (*)(void*);
using TXcbDisconnect = void (*)(void*);

// A server that resets, when its last client has just left, drops the
// connections made meanwhile: a few tries over half a second tell that from
// a display that is not there.
constexpr int kConnectTries = 5;
constexpr auto kConnectPause = std::chrono::milliseconds(100);

// How often the run looks whether the main window is shown, how long it
// waits before it shows the window again, and how often it does so.
constexpr int kShownPollMs = 10;
constexpr int kShowAgainMs = 5000;
constexpr int kShowAgainTimes = 3;

std::string checkedProgram;
// What the window system is started on: "the display ":0"", or the platform.
std::string checkedPlace;
bool checking = false;
QtMessageHandler previousHandler = nullptr;
void* heldConnection = nullptr;
TXcbDisconnect xcbDisconnect = nullptr;

// The platform Qt starts: the -platform argument, QT_QPA_PLATFORM, or xcb,
// which a Wayland session puts after Wayland.
std::string platformName(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-platform") && i + 1 < argc) {
            return argv[i + 1];
        }
        if (!std::strncmp(argv[i], "-platform=", 10)) {
            return argv[i] + 10;
        }
    }
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    if (variable && *variable) {
        return variable;
    }
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (session && !std::strcmp(session, "wayland") && wayland && *wayland) {
        return "wayland";
    }
    return "xcb";
}

// The X display xcb opens: the -display argument or DISPLAY.
std::string displayName(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-display") && i + 1 < argc) {
            return argv[i + 1];
        }
        if (!std::strncmp(argv[i], "-display=", 9)) {
            return argv[i] + 9;
        }
    }
    const char* variable = std::getenv("DISPLAY");
    return variable ? variable : "";
}

// Qt ends a window system that fails to start with a fatal message, which
// aborts; the program ends with a message of its own and status 1 instead.
void startFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s: the window system could not be started on %s\n",
                 checkedProgram.c_str(), checkedPlace.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void endWindowSystemCheck() {
    if (heldConnection) {
        xcbDisconnect(heldConnection);
        heldConnection = nullptr;
    }
    if (checking) {
        qInstallMessageHandler(previousHandler);
        checking = false;
    }
}

// Opens a connection to the display and holds it; opened tells whether it
// could. False when libxcb is not to be found: Qt then says what is wrong.
bool openDisplay(const std::string& name, bool& opened) {
    static QLibrary xcb(QStringLiteral("xcb"), 1);
    auto connect = reinterpret_cast<TXcbConnect>(xcb.resolve("xcb_connect"));
    auto hasError = reinterpret_cast<TXcbHasError>(xcb.resolve("xcb_connection_has_error"));
    xcbDisconnect = reinterpret_cast<TXcbDisconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !xcbDisconnect) {
        return false;
    }
    for (int i = 0; i < kConnectTries; ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(kConnectPause);
        }
        int screen = 0;
        void* connection = connect(name.c_str(), &screen);
        if (!hasError(connection)) {
            heldConnection = connection;
            opened = true;
            return true;
        }
        xcbDisconnect(connection);
    }
    opened = false;
    return true;
}

} // namespace

int checkWindowSystem(int argc, char** argv, const char* program) {
    checkedProgram = program ? program : "";
    const std::string platform = platformName(argc, argv);
    const bool xcb = platform.rfind("xcb", 0) == 0;
    const std::string display = xcb ? displayName(argc, argv) : std::string();
    checkedPlace = xcb ? "the display \"" + display + "\"" : "the platform \"" + platform + "\"";
    if (!checking) {
        previousHandler = qInstallMessageHandler(startFailure);
        checking = true;
    }
    if (!xcb) {
        return 0;
    }
    if (display.empty()) {
        std::fprintf(stderr, "%s: no X display is set (DISPLAY is empty)\n",
                     checkedProgram.c_str());
        endWindowSystemCheck();
        return 1;
    }
    bool opened = false;
    if (openDisplay(display, opened) && !opened) {
        std::fprintf(stderr,
                     "%s: cannot open the display \"%s\": is its X server running, and may "
                     "this user connect to it?\n",
                     checkedProgram.c_str(), display.c_str());
        endWindowSystemCheck();
        return 1;
    }
    return 0;
}

TApplication::TApplication(const char* name) : name_(name ? name : "") {
    // The QApplication is made: its window system runs.
    endWindowSystemCheck();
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
    auto* window = static_cast<TDialogWindow*>(MainWindow->widget());
    if (window) {
        window->onClosed = [] { QCoreApplication::quit(); };
        if (!window->windowIcon().isNull()) {
            QApplication::setWindowIcon(window->windowIcon());
        }
    }
    MainWindow->Show();
    // The window system shows the window in its own time. Once it has, the
    // program is told; a window it has not shown after a while (a map that
    // a loaded window manager lost) is shown again.
    QTimer shown;
    int waited = 0;
    int shownAgain = 0;
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (!window || !window->isVisible()) {
            shown.stop();
            return;
        }
        const QWindow* handle = window->windowHandle();
        if (handle && handle->isExposed()) {
            shown.stop();
            MainWindowShown();
            return;
        }
        waited += kShownPollMs;
        if (waited >= kShowAgainMs && shownAgain < kShowAgainTimes) {
            qWarning("the window system has not shown the main window after %d ms; showing it "
                     "again",
                     waited);
            waited = 0;
            ++shownAgain;
            window->hide();
            window->show();
        }
    });
    shown.start(kShownPollMs);
    QApplication::exec();
    shown.stop();
    delete MainWindow;
    MainWindow = nullptr;
    return Status;
}
