// The window system for a program that opens windows: Qt's application
// object and the host on Qt (message boxes, sounds, clipboard), for as long
// as the object lives. A program makes one before its first window.
#pragma once

#include <memory>

class QApplication;
class TQtHost;

class TWindowSystem {
  public:
    // argc and argv are the program's and must outlive the object; the
    // window system takes its own options out of them.
    TWindowSystem(int& argc, char** argv);
    ~TWindowSystem();
    TWindowSystem(const TWindowSystem&) = delete;
    // The icon of every window the program opens, its message boxes too,
    // unless a window names its own: the program's icon of that name.
    void SetProgramIcon(const char* iconName);
    TWindowSystem& operator=(const TWindowSystem&) = delete;

  private:
    // In this order, so that the host goes first, while the application
    // still exists.
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<TQtHost> host_;
};

// Handles the events that wait, so that windows repaint during long work
// done without returning to the event loop.
void processPendingEvents();
