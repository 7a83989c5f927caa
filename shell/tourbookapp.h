// The application object of the windowed program.
#pragma once

#include "platform/qt/application.h"

#include <string>

class Ttourbook : public TApplication {
  public:
    explicit Ttourbook(const char* name) : TApplication(name) {}
    ~Ttourbook() override;

    // The main window: a TMainWindow without parent on "LogoPanel".
    void InitMainWindow() override;
    // Runs the search given at start-up.
    void MainWindowShown() override;

    // A saved search that runs as soon as the main window is shown; empty
    // for none.
    void setStartSearch(const std::string& path) { startSearch_ = path; }

  private:
    std::string startSearch_;
};
