// The fixture of the search wizard's tests: a data directory with a small
// database, the main window over it (its "&New Search" starts a search) and
// the panel driver, with the steps of a search as short helpers.
#pragma once

#include "platform/qt/dialog.h"
#include "resources/tourbkid.h"
#include "resources/wizardids.h"
#include "support/fixture.h"
#include "support/qt/paneldriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using TStrings = std::vector<std::string>;

// One database line: business type, name, city, state and music types; the
// other fields are fixed.
std::string recordLine(int type, const std::string& name, const std::string& city, int state,
                       int musicTypes);

// The standard records. Business types: 0 Agencies, 1 Clubs, 2 Labels,
// 3 Radio Stations, 4 Promoters. State i lies in region i % 4 (North,
// South, East, West); state 50 is "Wyoming". Music: 1 Pop, 2 Alternative
// Rock, 0x10000 Unknown.
extern const TStrings kRecords;

class TWizardTest : public ::testing::Test {
  protected:
    // Writes the records and sets the main window up on them.
    void open(const TStrings& records = kRecords);
    void TearDown() override;

    // Runs the script from "&New Search"; true when it went as written.
    bool newSearch();
    // Runs a panel directly over the main window.
    bool run(TDialog* panel);

    // Steps of a search, each a panel's script that makes its choice and
    // presses "NEXT PANEL" (or "GO!").
    void types(const TStrings& chosen);
    void music(const std::vector<int>& boxes);
    void selectBy(const std::vector<int>& boxes);
    // A location panel: the items double-clicked into the selected list.
    void pick(const std::string& panel, const TStrings& chosen);
    // The include panel with only "Name" ticked, and its message.
    void includeNames();

    // Plain texts of the records' names, each with its line end.
    static std::string names(const TStrings& list);

    TPanelDriver driver;
    std::unique_ptr<TDataDir> data;
    std::unique_ptr<TDialog> main;
    std::string oldCwd;
};
