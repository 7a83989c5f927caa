// The application object: its name, its main window and the status it ends
// with. A program checks the window system (checkWindowSystem), creates a
// QApplication, derives from TApplication, overrides InitMainWindow to make
// the main window and calls Run.
#pragma once

#include <string>

class TDialog;

// Checks, before the QApplication is made, that the X display the program
// is to use can be opened, and keeps a connection to it open until the
// TApplication is made, so that the server does not reset in between. A
// display that cannot be reached, or a window system that fails to start
// at all, is told on standard error with the display's name and ends the
// program with status 1, where Qt would abort. Returns 0 when the program
// may go on, or the status to end with. Other platforms than xcb are not
// checked beforehand, but their failure to start ends the program the same
// way.
int checkWindowSystem(int argc, char** argv, const char* program);

class TApplication {
  public:
    // Needs a QApplication that lives longer than this object.
    explicit TApplication(const char* name);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Makes the main window object and stores it in MainWindow. The default
    // makes none, and Run then returns at once.
    virtual void InitMainWindow() {}

    // Called once the window system shows the main window, from the run's
    // event loop; work that opens further windows at start-up belongs here.
    virtual void MainWindowShown() {}

    // InitMainWindow, then creates the main window (its SetupWindow runs),
    // shows it and handles events until the main window is closed. Deletes
    // the main window object before it returns Status. A main window the
    // window system has not shown after a while is shown again, so that the
    // program never waits without a window.
    int Run();

    const std::string& Name() const { return name_; }

    // The main window, owned by the application during Run.
    TDialog* MainWindow = nullptr;
    // The status Run returns, 0 unless the program sets another.
    int Status = 0;

  private:
    std::string name_;
};
