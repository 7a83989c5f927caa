// The fixture of the main window's tests: a data directory with small
// reference tables and three records, made the working directory, and the
// main window set up on it under the panel driver.
#pragma once

#include "platform/qt/modalobserver.h"
#include "shell/mainwindow.h"
#include "support/fixture.h"
#include "support/qt/paneldriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The records, unscrambled. State 3 lies in region 3 of the own scheme and
// region 0 of NACA's; state 50 (Wyoming) in regions 2 and 2.
extern const char* const kRecordLines[3];

// A saved search of every business type and music type that exports name
// and contact with a comma, and what it puts on the clipboard.
extern const char* const kEverythingSearch;
extern const char* const kEverythingExport;

class TShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a menu command of the main window as the user picks it.
    void command(int id);
    TPanelView mainView() { return driver.view(*main); }

    TPanelDriver driver;
    std::unique_ptr<TDataDir> data;
    std::unique_ptr<TMainWindow> main;
    std::string oldCwd;
};

// Passes every modal run on to the driver and echoes message boxes to
// standard error, where a death test's parent reads them.
class TEchoObserver : public TModalObserver {
  public:
    explicit TEchoObserver(TPanelDriver& driver);
    ~TEchoObserver() override;
    void modalStarted(TModalRun& run) override;
    void modalEnded(const TModalRun& run, int result) override;

  private:
    TPanelDriver& driver_;
};

void changeDirectory(const std::string& dir);
std::string currentDirectory();
