// The application object: its name, its main window and the status it ends
// with. A program creates a QApplication, derives from TApplication,
// overrides InitMainWindow to make the main window and calls Run.
#pragma once

#include <string>

class TDialog;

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

    // InitMainWindow, then creates the main window (its SetupWindow runs),
    // shows it and handles events until the main window is closed. Deletes
    // the main window object before it returns Status.
    int Run();

    const std::string& Name() const { return name_; }

    // The main window, owned by the application during Run.
    TDialog* MainWindow = nullptr;
    // The status Run returns, 0 unless the program sets another.
    int Status = 0;

  private:
    std::string name_;
};
