// The wizard tests' fixture: the main window and the search panels.
#include "wizardtest.h"

#include "shell/mainwindow.h"

#include <unistd.h>

// Builds star-separated database lines, writes them to a data directory, opens the main window
// from inside it and scripts the search panels. The step helpers give the driver a handler for one
// panel each, and newSearch or run then starts the search or a single panel. A test therefore
// calls open first, then the steps, then one of those two.
std::string recordLine(int type, const std::string& name, const std::string& city, int state,
                       int musicTypes) {
    // The doubled star after the street leaves one field empty. Type 1, "Moon Tavern", "Austin",
    // state 3, music 1 gives 1*Moon Tavern*12 Main St**Austin*3*11111*, then the fixed phone, fax
    // and contact fields, then 1*.
    return std::to_string(type) + "*" + name + "*12 Main St**" + city + "*" +
           std::to_string(state) + "*11111*555*555*0101*555*555*0199*Ann Lee*" +
           std::to_string(musicTypes) + "*";
}

// Clubs with Pop or Alternative Rock: every record but Ace Booking (an
// agency), zed's (Unknown only) and apple Records (a label).
const TStrings kRecords = {
    recordLine(1, "The Blue Door", "Springfield", 0, 1), // North
    recordLine(1, "Cellar Bar", "SPRINGFIELD", 4, 3),    // North
    recordLine(1, "The Blue Door", "Salem", 1, 2),       // South
    recordLine(0, "Ace Booking", "Dover", 2, 1),         // East
    recordLine(1, "zed's", "Dover", 50, 0x10000),        // East
    recordLine(2, "apple Records", "Salem", -1, 1),      // no state
    recordLine(1, "Moon Tavern", "Austin", 3, 1),        // West
    recordLine(1, "echo Lounge", "Salem", 5, 1),         // South
};

void TWizardTest::open(const TStrings& records) {
    char cwd[4096];
    // An empty oldCwd marks a failed getcwd; TearDown then does not try to change back.
    oldCwd = getcwd(cwd, sizeof cwd) ? cwd : "";
    data = std::make_unique<TDataDir>();
    data->writeDatabase(records);
    ASSERT_EQ(chdir(data->path().c_str()), 0);
    main = std::make_unique<TMainWindow>(nullptr, "LogoPanel");
    main->Create();
    main->Show();
}

void TWizardTest::TearDown() {
    // The window goes first, and the process leaves the data directory before the TDataDir object
    // is destroyed.
    main.reset();
    if (!oldCwd.empty()) {
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    }
    data.reset();
}

bool TWizardTest::newSearch() {
    return driver.runScript([&] { driver.view(*main).menu(CM_NEWSEARCH); });
}

bool TWizardTest::run(TDialog* panel) {
    return driver.runScript([&] { ExecDialog(panel); });
}

void TWizardTest::types(const TStrings& chosen) {
    // The list is captured by value because the handler may run after this call has returned.
    driver.onPanel("TypesPanel", [chosen](TPanelView& p) {
        for (const std::string& item : chosen)
            p.doubleClick(kAvailableList, item);
        p.click(kNextButton);
    });
}

void TWizardTest::music(const std::vector<int>& boxes) {
    driver.onPanel("MusicTypesPanel", [boxes](TPanelView& p) {
        for (int box : boxes)
            p.tick(box);
        p.click(kNextButton);
    });
}

void TWizardTest::selectBy(const std::vector<int>& boxes) {
    driver.onPanel("SelectByPanel", [boxes](TPanelView& p) {
        for (int box : boxes)
            p.tick(box);
        p.click(kNextButton);
    });
}

void TWizardTest::pick(const std::string& panel, const TStrings& chosen) {
    driver.onPanel(panel, [chosen](TPanelView& p) {
        for (const std::string& item : chosen)
            p.doubleClick(kAvailableList, item);
        p.click(kNextButton);
    });
}

void TWizardTest::includeNames() {
    driver.onPanel("IncludePanel", [](TPanelView& p) {
        p.tick(kIncludeNameBox);
        p.click(kNextButton);
    });
    driver.answerMessage(IDOK);
}

std::string TWizardTest::names(const TStrings& list) {
    std::string text;
    // The last name gets its line end too, and an empty list gives an empty text.
    for (const std::string& name : list)
        text += name + "\r\n";
    return text;
}
