// The program on the desktop: the user's data folder by the user-dirs rules,
// the status line, the menu's shortcuts, the about box's folder line, a
// saved search given at start-up and the main window's remembered place.
#include "shelltest.h"

#include "datastore/referencetables.h"
#include "resources/tourbkid.h"
#include "shell/datafolder.h"
#include "shell/statusline.h"
#include "shell/tourbookapp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>

namespace {

// Checks the program's dealings with the desktop around it. The data folder rules are tested on
// plain functions with a made-up environment, while the tests on TShellTest drive a real main
// window: answers for panels, file dialogs and messages are queued on the driver first, then a
// command is run, and the driver's records, the clipboard and the status line are compared. The
// last tests replace the fixture's window or do without it, because they are about starting,
// closing and failing to start.
struct TFolderCase {
    const char* name;
    const char* userDirs; // the text of user-dirs.dirs; null for no file
    bool configHomeSet;   // the file lies in XDG_CONFIG_HOME, not ~/.config
    const char* dataDir;  // TOURBOOK_DATA_DIR
    const char* expected; // "~" stands for the home folder
};

class TDataFolderTest : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(TDataFolderTest, FollowsTheUserDirsRules) {
    const TFolderCase& c = GetParam();
    TDataDir root;
    TFolderEnvironment env;
    env.home = root.file("home");
    const std::string config = c.configHomeSet ? root.file("config") : env.home + "/.config";
    std::filesystem::create_directories(config);
    if (c.configHomeSet)
        env.configHome = config;
    // A null text leaves the file out altogether, which is the case that falls back to Documents.
    // The path is made relative because write takes names below the test folder.
    if (c.userDirs)
        root.write(std::filesystem::relative(config + "/user-dirs.dirs", root.path()), c.userDirs);
    env.dataDirectory = c.dataDir;
    std::string expected = c.expected;
    // Just the tilde is cut off, so "~/Papiere/Tourbook" becomes the home folder followed by
    // "/Papiere/Tourbook".
    if (expected[0] == '~')
        expected = env.home + expected.substr(1);
    EXPECT_EQ(userDataFolder(env), expected);
}

// A trailing slash in the setting must not show up doubled in the result: "/srv/shared docs/"
// gives "/srv/shared docs/Tourbook". A setting that is ignored, being relative or unquoted, leaves
// the default, and a data folder given by the environment is taken as it is, without "Tourbook"
// added.
INSTANTIATE_TEST_SUITE_P(
    Cases, TDataFolderTest,
    ::testing::Values(
        TFolderCase{"noFile", nullptr, false, "", "~/Documents/Tourbook"},
        TFolderCase{"homeRelative", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n", false, "",
                    "~/Papiere/Tourbook"},
        TFolderCase{"inConfigHome", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", true, "",
                    "~/Docs/Tourbook"},
        TFolderCase{"absolute", "XDG_DOCUMENTS_DIR=\"/srv/shared docs/\"\n", false, "",
                    "/srv/shared docs/Tourbook"},
        TFolderCase{"theHomeFolderItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", false, "",
                    "~/Tourbook"},
        TFolderCase{"otherEntriesAndComments",
                    "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                    "#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n  XDG_DOCUMENTS_DIR = \"$HOME/New\"\r\n",
                    false, "", "~/New/Tourbook"},
        TFolderCase{"lastSettingCounts",
                    "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", false, "",
                    "~/B/Tourbook"},
        TFolderCase{"relativeOrUnquotedIgnored",
                    "XDG_DOCUMENTS_DIR=\"Docs\"\nXDG_DOCUMENTS_DIR=$HOME/Bare\n", false, "",
                    "~/Documents/Tourbook"},
        TFolderCase{"escapedQuote", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false, "",
                    "~/My \"Docs\"/Tourbook"},
        TFolderCase{"dataDirWins", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, "/data/tb",
                    "/data/tb"}),
    [](const ::testing::TestParamInfo<TFolderCase>& info) { return info.param.name; });

TEST(TDataFolder, FileInConfigHomeHidesTheOneInHome) {
    TDataDir root;
    TFolderEnvironment env{root.file("home"), root.file("config"), ""};
    std::filesystem::create_directories(env.home + "/.config");
    std::filesystem::create_directories(env.configHome);
    root.write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromHome\"\n");
    EXPECT_EQ(documentsFolder(env), env.home + "/Documents");
    root.write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfig\"\n");
    EXPECT_EQ(documentsFolder(env), env.home + "/FromConfig");
}

std::string statusText(const TMainWindow& main) {
    return main.statusLine().text();
}

QLabel* statusLabel(TMainWindow& main) {
    return main.widget()->findChild<QLabel*>(QStringLiteral("statusText"));
}

TEST_F(TShellTest, StatusLineShowsRecordsFolderAndSchemeBelowThePicture) {
    const std::string folder = currentDirectory();
    // The bytes c2 b7 are the UTF-8 form of the middle dot between the record count and the
    // scheme.
    EXPECT_EQ(statusText(*main), "3 records \xc2\xb7 Tourbook regions\nData folder: " + folder);
    QLabel* label = statusLabel(*main);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), statusText(*main));
    // The line lies below the client area, whose picture it leaves whole.
    QWidget* client = main->clientWidget();
    const QPoint labelTop = label->mapTo(main->widget(), QPoint(0, 0));
    // Both points are mapped into the main widget's coordinates before they are compared, since
    // the label and the client area may have different parents. Y grows downwards, so the label's
    // top must be at or beyond the client's lower edge.
    EXPECT_GE(labelTop.y(), client->mapTo(main->widget(), QPoint(0, client->height())).y());
    EXPECT_EQ(client->size(), client->minimumSize());
}

TEST_F(TShellTest, StatusLineFollowsTheSchemeAndTheSearches) {
    // The panel's script is queued before the command runs, because the command is what opens the
    // panel.
    driver.onPanel("TBOptionsPanel", [](TPanelView& p) {
        p.click(IDC_NACAREGIONS);
        p.click(IDOK);
    });
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPTIONS); }));
    EXPECT_EQ(regionsToUse, 1);
    // The newline at the end of the searched text proves that the scheme name ends the first line.
    EXPECT_NE(statusText(*main).find("3 records \xc2\xb7 NACA regions\n"), std::string::npos);

    data->write("all.tbs", kEverythingSearch);
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
    // The part after the last newline is the bottom line, compared whole, so extra text on it
    // would fail too.
    EXPECT_EQ(statusText(*main).substr(statusText(*main).rfind('\n') + 1),
              "3 records copied to the clipboard");

    // A file that cannot be read says so as before and copies nothing.
    driver.answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] {
        data->remove("all.tbs");
        main->runSavedSearch(data->file("all.tbs"));
    }));
    ASSERT_FALSE(driver.messages().empty());
    EXPECT_EQ(driver.messages().back().text, "Could not open the saved search file.");
    // The earlier search left "copied" in the status line, so this also proves that the failed one
    // clears it.
    EXPECT_EQ(statusText(*main).find("copied"), std::string::npos);
}

// Zero takes the plural; the singular is for exactly one.
TEST(TStatusLineTexts, CountsInTheSingularAndPlural) {
    EXPECT_EQ(TStatusLine::recordsText(1), "1 record");
    EXPECT_EQ(TStatusLine::recordsText(0), "0 records");
    EXPECT_EQ(TStatusLine::copiedText(1), "1 record copied to the clipboard");
    EXPECT_EQ(TStatusLine::copiedText(12), "12 records copied to the clipboard");
}

TEST_F(TShellTest, MenuItemsShowTheirShortcutsBesideTheirTexts) {
    // An empty text means that the item has no shortcut. The maps are compared whole, so a menu
    // item added, renamed or removed has to be changed here as well.
    const std::map<std::string, std::string> expected = {{"&New Search", "Ctrl+N"},
                                                         {"&Open Saved Search", "Ctrl+O"},
                                                         {"&Save Search", "Ctrl+S"},
                                                         {"&Export Records...", ""},
                                                         {"&Print Records...", "Ctrl+P"},
                                                         {"&Import Records...", ""},
                                                         {"E&xit", "Ctrl+Q"},
                                                         {"&Add/Change Database Items", "Ctrl+E"},
                                                         {"&Find Duplicates...", ""},
                                                         {"&Options...", ""},
                                                         {"&Help", "F1"},
                                                         {"&About Tourbook...", ""}};
    std::map<std::string, std::string> seen;
    for (QAction* popup : main->menuBar()->actions()) {
        QMenu* menu = popup->menu();
        // The loop below uses the pointer, so the test must stop here if an entry of the menu bar
        // has no popup.
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator()) {
                // PortableText gives the same key names on every platform and in every language,
                // which keeps the expected texts fixed.
                seen[item->text().toStdString()] =
                    item->shortcut().toString(QKeySequence::PortableText).toStdString();
            }
        }
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(TShellTest, AboutBoxNamesTheDataFolderBelowItsTexts) {
    std::string shown;
    driver.onPanel("TBAboutPanel", [&](TPanelView& p) {
        auto* line = qobject_cast<QLabel*>(p.dialog().controlWidget(IDC_ABOUTDATAFOLDER));
        ASSERT_NE(line, nullptr);
        shown = line->toolTip().toStdString();
        // The line must start lower than the OK button, and the folder itself is compared through
        // the line's tool tip.
        EXPECT_GT(line->y(), p.dialog().controlWidget(IDOK)->y());
        p.click(IDOK);
    });
    EXPECT_TRUE(driver.runScript([&] { command(CM_ABOUTTOURBOOK); }));
    EXPECT_EQ(shown, "Data folder: " + currentDirectory());
}

TEST_F(TShellTest, SearchGivenAtStartUpRunsOnceTheWindowIsShown) {
    // The fixture's own window goes first, as the application makes its main window itself.
    main.reset();
    data->write("start.tbs", kEverythingSearch);
    Ttourbook application("Tourbook");
    application.setStartSearch(data->file("start.tbs"));
    driver.answerMessage(IDOK);
    // The window closes once the search has been answered.
    QTimer poll;
    // Run does not return while the window is open, so a timer has to close it from inside the
    // event loop. It looks every 10 ms for the first recorded message, and it stops before closing
    // so that the window is not closed twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!driver.messages().empty()) {
            poll.stop();
            driver.view(*application.MainWindow).closeWindow();
        }
    });
    poll.start(10);
    EXPECT_TRUE(driver.runScript([&] { application.Run(); }));
    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Copied 3 records to clipboard");
}

TEST_F(TShellTest, MainWindowComesBackWhereItWasClosed) {
    TDataDir config;
    // Sends the settings to a scratch folder, so the test neither reads nor changes the real
    // user's window place. It has to come before the window is closed, which is when the settings
    // file is expected to appear.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path().c_str());
    QWidget* window = main->widget();
    window->show();
    window->move(40, 30);
    window->resize(window->width() + 50, window->height() + 20);
    // Taken after the move and the resize, so the remembered place differs from the size the
    // window opened with.
    const QRect place = window->frameGeometry();
    driver.view(*main).closeWindow();
    EXPECT_TRUE(std::filesystem::exists(config.file("Tourbook/Tourbook.conf")));

    // The new window is constructed before the assignment destroys the closed one.
    main = std::make_unique<TMainWindow>(nullptr, kMainWindowResource);
    main->Create();
    main->widget()->show();
    EXPECT_EQ(main->widget()->frameGeometry(), place);
}

} // namespace

namespace {

// EXPECT_EXIT runs its block in a child process, so the program's exit with code 1 ends the child
// and not the test run. The last argument is a pattern matched against the child's standard error,
// which is why its full stops are escaped.
TEST(TStartUpFailureOnStandardError, TheReasonIsAlsoWrittenThere) {
    TPanelDriver driver;
    TDataDir data;
    data.writeDatabase({kRecordLines[0]});
    data.remove("states.tbk");
    const std::string oldCwd = currentDirectory();
    // The window looks for its tables in the current folder, here one whose states file has been
    // removed. The folder is changed in the parent, so the parent also has to change it back
    // afterwards.
    changeDirectory(data.path());
    EXPECT_EXIT(
        {
            driver.answerMessage(IDOK);
            TMainWindow main(nullptr, kMainWindowResource);
            main.Create();
        },
        ::testing::ExitedWithCode(1), "tourbook: Could not find states file\\.\nAborting\\.\n");
    changeDirectory(oldCwd);
}

} // namespace
