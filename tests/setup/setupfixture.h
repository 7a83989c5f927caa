// The scratch folder of an installer test: the disks, a home with its data
// and config folders (HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point there
// for the test), a log folder for the recording test programs, and the
// place to install to.
#pragma once

#include "setup/setupscript.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

class SetupFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file, making its folders.
    static void write(const std::string& path, const std::string& text, bool executable = false);
    static std::string read(const std::string& path);
    // A program that records its working folder and arguments, a line each,
    // into log/<its name>, which appears whole once the program is done.
    static void writeRecorder(const std::string& path);
    std::string recorded(const std::string& name) const;
    // Waits until the recorder of that name is done (at most ten seconds).
    bool waitForRecord(const std::string& name) const;

    // Every path under the home and root/inst, to compare before and after.
    std::set<std::string> tree() const;
    // The script of a disk folder, read without failure.
    static TSetupScript script(const std::string& disk);

    std::string root, home;

  private:
    void saveEnv(const std::string& name, const std::string& value);
    std::map<std::string, std::pair<std::string, bool>> savedEnv_;
};
