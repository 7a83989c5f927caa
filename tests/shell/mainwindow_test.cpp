// The main window on real widgets: start-up, the menu and its commands, the
// saved-search file dialogs, help, the about box and the picture.
#include "shelltest.h"

#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "platform/qt/help.h"
#include "resources/editids.h"
#include "resources/tourbkid.h"
#include "resources/wizardids.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "shell/tourbookapp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Walks the global list at each call, so a test sees what the program holds at that moment; an
// empty list gives 0.
int countRecords() {
    int count = 0;
    for (rec* r = recordList; r; r = r->next)
        ++count;
    return count;
}

// The arrays are compared over their full size, so a change in one entry of typeSelected is enough
// to make two searches differ. cityList and nameList are compared with ==, not entry by entry.
bool sameSearch(const TSearchParameters& a, const TSearchParameters& b) {
    return a.searchFlags == b.searchFlags && a.includeFlags == b.includeFlags &&
           std::memcmp(a.delimiters, b.delimiters, sizeof a.delimiters) == 0 &&
           a.musicTypes == b.musicTypes &&
           std::memcmp(a.typeSelected, b.typeSelected, sizeof a.typeSelected) == 0 &&
           std::memcmp(a.regionSelected, b.regionSelected, sizeof a.regionSelected) == 0 &&
           std::memcmp(a.stateSelected, b.stateSelected, sizeof a.stateSelected) == 0 &&
           a.cityList == b.cityList && a.nameList == b.nameList;
}

// Something the program's commands never put on the clipboard.
void markClipboard() {
    // The clipboard belongs to the whole test process, so text an earlier test left there could
    // pass for a result. With this mark in place a test can tell a command that copied something
    // from one that left the clipboard alone.
    QApplication::clipboard()->setText("untouched");
}

// Passes every run on to the driver and, when a file dialog ends, does
// something to the file it chose before the program gets to it.
class TAfterFileDialog : public TModalObserver {
  public:
    TAfterFileDialog(TPanelDriver& driver, std::function<void(const std::string&)> act)
        : driver_(driver), act_(std::move(act)) {
        // From here on the modal runs report to this object and no longer to the driver. Both
        // overrides must therefore hand each run on, or the driver would neither answer nor record
        // it.
        setModalObserver(this);
    }
    // Puts the driver back, not whatever observer was set before. Two of these must not overlap,
    // and the driver has to outlive each of them.
    ~TAfterFileDialog() override { setModalObserver(&driver_); }
    void modalStarted(TModalRun& run) override { driver_.modalStarted(run); }
    // The driver hears of the end first, and the path is then read from its newest file dialog
    // record. With a result other than 1 no file was chosen, so act_ is not called.
    void modalEnded(const TModalRun& run, int result) override {
        driver_.modalEnded(run, result);
        if (run.kind == TModalKind::FileDialog && result == 1 && !driver_.fileDialogs().empty())
            act_(driver_.fileDialogs().back().answer);
    }

  private:
    TPanelDriver& driver_;
    std::function<void(const std::string&)> act_;
};

} // namespace

// The fixture has already created the main window, so the test only reads the globals that
// start-up filled.
TEST_F(TShellTest, StartUpLoadsTheTablesAndTheDatabaseAndResetsTheSearch) {
    EXPECT_EQ(regionsToUse, 0);
    EXPECT_EQ(numBusinessTypes, 5);
    EXPECT_STREQ(regions[0], "North");
    // Index 50 is the 51st entry, so this also shows that the states table was read that far and
    // not just begun.
    EXPECT_STREQ(abbr[50], "WY");
    // An ASSERT, because the next lines dereference recordList, which is null for an empty
    // database.
    ASSERT_EQ(countRecords(), 3);
    EXPECT_STREQ(recordList->name, "Blue Room");
    EXPECT_EQ(recordList->region, 3);
    EXPECT_EQ(searchParameters.cityList, nullptr);
    EXPECT_EQ(searchParameters.musicTypes, 0);

    QWidget* window = main->widget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Tourbook");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_STREQ(main->GetClassName(), "MainWindow");
    EXPECT_TRUE(main->hasControl(IDC_LOGOPICTURE));
}

TEST_F(TShellTest, StartUpUsesTheOwnSchemeWhateverWasInForce) {
    main.reset();
    // Set while no main window exists, so only the start-up of the next one can put it back to 0.
    regionsToUse = 1;
    main = std::make_unique<TMainWindow>(nullptr, "LogoPanel");
    main->Create();
    EXPECT_EQ(regionsToUse, 0);
    // The number alone would not show that the tables fit it: under scheme 1 the first region is
    // "Pacific".
    EXPECT_STREQ(regions[0], "North");
}

TEST_F(TShellTest, AMissingDatabaseGivesAnEmptyDatabase) {
    // The fixture's window has read the database already, so it has to go before the file is
    // removed; only the start-up of a second window meets the missing file.
    main.reset();
    data->remove("data.tbk");
    main = std::make_unique<TMainWindow>(nullptr, "LogoPanel");
    main->Create();
    EXPECT_EQ(recordList, nullptr);
    EXPECT_EQ(selectedRecordList, nullptr);

    data->write("all.tbs", kEverythingSearch);
    markClipboard();
    // Both answers are queued before the command runs, because the command waits inside its
    // dialogs until the driver answers them: first the file, then the message with the count.
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Copied 0 records to clipboard");
    // An empty result still replaces the clipboard's text. "untouched" here would mean that the
    // copy was skipped.
    EXPECT_EQ(TPanelDriver::clipboardText(), "");
}

TEST_F(TShellTest, TheMenuHasItsCommandsInOrder) {
    QMenuBar* bar = main->menuBar();
    ASSERT_NE(bar, nullptr);
    // The menu is flattened into one list so that a single comparison covers order and grouping: a
    // popup adds its text with a colon, a separator adds "-". The File popup, for example, gives
    // "&File:" and then eight entries.
    std::vector<std::string> seen;
    for (QAction* popup : bar->actions()) {
        seen.push_back(popup->text().toStdString() + ":");
        if (QMenu* menu = popup->menu()) {
            for (QAction* item : menu->actions())
                seen.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        }
    }
    const std::vector<std::string> expected = {
        "&File:",
        "&New Search",
        "&Open Saved Search",
        "&Save Search",
        "&Export Records...",
        "&Print Records...",
        "&Import Records...",
        "-",
        "E&xit",
        "&Edit:",
        "&Add/Change Database Items",
        "&Find Duplicates...",
        "-",
        "&Options...",
        "&Help:",
        "&Help",
        "-",
        "&About Tourbook...",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(TShellTest, NewSearchOpensTheBusinessTypesPanel) {
    // Back on this panel ends it with result 2. The single panel record below shows that no
    // further panel followed.
    driver.onPanel("TypesPanel", [](TPanelView& p) { p.click(kBackButton); });
    EXPECT_TRUE(driver.runScript([&] { command(CM_NEWSEARCH); }));
    ASSERT_EQ(driver.panels().size(), 1u);
    EXPECT_EQ(driver.panels()[0].result, 2);
}

// The editor is not part of the program yet: the command opens nothing.
TEST_F(TShellTest, AddChangeOpensTheEditor) {
    // Filled inside the script, since the title can be read only while the panel is open, and
    // checked after the run.
    std::string title;
    driver.onPanel("EditPanel", [&](TPanelView& p) {
        title = p.title();
        p.click(kEditCloseButton);
    });
    EXPECT_TRUE(driver.runScript([&] { command(CM_ADDITEMTODATABASE); }));
    ASSERT_EQ(driver.panels().size(), 1u);
    EXPECT_EQ(driver.panels()[0].name, "EditPanel");
    EXPECT_EQ(title, "EDIT/ADD ENTRY");
}

TEST_F(TShellTest, OpenSavedSearchRunsTheSearchAndReportsTheCount) {
    data->write("all.tbs", kEverythingSearch);
    markClipboard();
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));

    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const TSeenFileDialog& dialog = driver.fileDialogs()[0];
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.title, "Open Saved Search");
    EXPECT_EQ(dialog.filter, "Tourbook search files (*.tbs)");
    EXPECT_EQ(dialog.defaultExtension, "tbs");
    // No directory was chosen before, so the dialog starts in the working directory, which is the
    // fixture's data directory here.
    EXPECT_EQ(dialog.initialDir, data->path());
    EXPECT_EQ(dialog.initialFileName, "");

    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Copied 3 records to clipboard");
    EXPECT_EQ(driver.messages()[0].caption, "Tourbook");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::Ok);
    // The values read from the file now stand in the global parameters. 131071 is 2^17 - 1, so the
    // lowest 17 bits of musicTypes are all set.
    EXPECT_EQ(searchParameters.includeFlags, 0x11);
    EXPECT_EQ(searchParameters.musicTypes, 131071);
}

TEST_F(TShellTest, TheFileDialogsStartInTheWorkingDirectoryOfTheMomentWithAnEmptyName) {
    const std::string elsewhere = data->path() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    data->write("all.tbs", kEverythingSearch);

    // A first dialog that ends with a chosen file. If the program remembered its directory or
    // name, the two later dialogs would show them.
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    driver.runScript([&] { command(CM_OPENSAVEDSEARCH); });
    changeDirectory(elsewhere);
    // One cancel for each of the two commands below, used up in the order in which their dialogs
    // open.
    driver.cancelFileDialog().cancelFileDialog();
    EXPECT_TRUE(driver.runScript([&] {
        command(CM_SAVESEARCH);
        command(CM_OPENSAVEDSEARCH);
    }));
    ASSERT_EQ(driver.fileDialogs().size(), 3u);
    EXPECT_EQ(driver.fileDialogs()[1].title, "Save Search");
    EXPECT_TRUE(driver.fileDialogs()[1].save);
    // Starts at 1, as record 0 is the dialog that ran before the directory changed.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(driver.fileDialogs()[i].initialDir, elsewhere);
        EXPECT_EQ(driver.fileDialogs()[i].initialFileName, "");
        EXPECT_EQ(driver.fileDialogs()[i].filter, "Tourbook search files (*.tbs)");
        EXPECT_EQ(driver.fileDialogs()[i].defaultExtension, "tbs");
    }
}

TEST_F(TShellTest, CancellingEitherFileDialogChangesNothing) {
    // Values set by hand, so that a command which resets or reloads the search before it asks for
    // the file would be noticed by the comparison with the copy taken below.
    searchParameters.searchFlags = 3;
    searchParameters.includeFlags = 1;
    searchParameters.musicTypes = 5;
    searchParameters.typeSelected[2] = 1;
    markClipboard();
    const TSearchParameters before = searchParameters;

    driver.cancelFileDialog().cancelFileDialog();
    EXPECT_TRUE(driver.runScript([&] {
        command(CM_OPENSAVEDSEARCH);
        command(CM_SAVESEARCH);
    }));
    EXPECT_EQ(driver.fileDialogs().size(), 2u);
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    EXPECT_TRUE(sameSearch(before, searchParameters));
    // The test itself writes no .tbs file, so one found here could only come from the cancelled
    // save. The iterator looks at the data directory itself and not into directories below it.
    for (const auto& entry : std::filesystem::directory_iterator(data->path()))
        EXPECT_NE(entry.path().extension(), ".tbs") << entry.path();
}

TEST_F(TShellTest, SaveSearchWritesANewFileThatOpensToTheSameResult) {
    // The search "every business type, every music type, name and contact".
    data->write("all.tbs", kEverythingSearch);
    // The parameters are filled by the program's own opening, so the comparison of the saved file
    // further down covers reading and writing together.
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    driver.runScript([&] { command(CM_OPENSAVEDSEARCH); });
    // Drops the count message of the opening; otherwise the check that saving shows no message
    // would fail.
    driver.clearRecords();

    // A name typed without extension gets ".tbs"; the file did not exist.
    driver.chooseFile(data->file("copy"));
    EXPECT_TRUE(driver.runScript([&] { command(CM_SAVESEARCH); }));
    EXPECT_TRUE(driver.messages().empty());
    // Compared as a whole text, so order, line ends and each value must come out as they went in.
    EXPECT_EQ(data->read("copy.tbs"), kEverythingSearch);

    // The clipboard still holds the export of the first opening. Without the mark the last check
    // would pass even if the second opening copied nothing.
    markClipboard();
    driver.chooseFile(data->file("copy.tbs")).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
}

TEST_F(TShellTest, SaveSearchAsksBeforeItReplacesAFile) {
    searchParameters.searchFlags = 3;
    data->write("old.tbs", "old");
    // The file exists, so the question about replacing it comes up and needs an answer; Yes lets
    // the save go on.
    driver.chooseFile(data->file("old.tbs")).answerMessage(IDYES);
    EXPECT_TRUE(driver.runScript([&] { command(CM_SAVESEARCH); }));
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::QuestionYesNo);
    EXPECT_NE(data->read("old.tbs"), "old");
    // The first line is the region scheme, 0, and the second is searchFlags, 3 as set above. With
    // a CR LF after each digit that makes six characters.
    EXPECT_EQ(data->read("old.tbs").substr(0, 6), "0\r\n3\r\n");
}

TEST_F(TShellTest, AFileThatCannotBeWrittenOrReadIsReportedAndNothingRuns) {
    searchParameters.searchFlags = 3;
    // Differs from the 131071 in the file used below, so the last check of the test can tell
    // whether a failed opening changed the parameters.
    searchParameters.musicTypes = 7;
    {
        // The chosen name turns into a directory before the search is written.
        TAfterFileDialog blocker(
            driver, [](const std::string& path) { std::filesystem::create_directory(path); });
        // One answer is enough: the name is still free when it is chosen, so the only message is
        // the one about the failure.
        driver.chooseFile(data->file("blocked.tbs")).answerMessage(IDOK);
        EXPECT_TRUE(driver.runScript([&] { command(CM_SAVESEARCH); }));
    }
    ASSERT_EQ(driver.messages().size(), 1u);
    // The end of the message is the system's own text for the error EISDIR, which comes from
    // putting a file in the place of a directory.
    EXPECT_EQ(driver.messages()[0].text, "Could not save the search.\nCould not replace " +
                                             data->file("blocked.tbs") + ": Is a directory");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
    EXPECT_EQ(driver.sounds().size(), 1u);

    // The first observer is gone by now and the driver is back in its place, so the second one can
    // be set. Clearing the records lets the message count start again from zero.
    driver.clearRecords();
    data->write("gone.tbs", kEverythingSearch);
    markClipboard();
    {
        // The chosen file goes away before the program opens it.
        TAfterFileDialog remover(driver,
                                 [](const std::string& path) { std::filesystem::remove(path); });
        driver.chooseFile(data->file("gone.tbs")).answerMessage(IDOK);
        EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    }
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Could not open the saved search file.");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    // Still the value set at the top, so the failed opening left the search as it was.
    EXPECT_EQ(searchParameters.musicTypes, 7);
}

TEST_F(TShellTest, TheFileDialogsLeaveTheDataFilesWhereTheyWereFound) {
    // A search of the other scheme, in a directory with no data files: its
    // scheme's tables still come from the data directory.
    const std::string other = data->path() + "/searches";
    std::filesystem::create_directory(other);
    std::string search = kEverythingSearch;
    // The first character of a search file is its region scheme, so this one change turns the
    // search into one of scheme 1.
    search[0] = '1';
    {
        // The search goes below the data directory, into a place without tables of its own. Binary
        // mode writes its CR LF line ends as they stand.
        FILE* f = std::fopen((other + "/naca.tbs").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(search.data(), 1, search.size(), f);
        std::fclose(f);
    }
    // Taken before either dialog, as choosing a file elsewhere, to open or to save, must not move
    // the program's working directory.
    const std::string cwd = currentDirectory();
    driver.chooseFile(other + "/naca.tbs").answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
    EXPECT_EQ(currentDirectory(), cwd);
    // The file asked for scheme 1, but the scheme in force before is back after the search. Scheme
    // 1 has three regions, 0 to 2, so the region 3 of the first record can only belong to the own
    // scheme.
    EXPECT_EQ(regionsToUse, 0);
    EXPECT_EQ(recordList->region, 3);

    driver.chooseFile(other + "/saved");
    EXPECT_TRUE(driver.runScript([&] { command(CM_SAVESEARCH); }));
    EXPECT_TRUE(std::filesystem::exists(other + "/saved.tbs"));
    EXPECT_EQ(currentDirectory(), cwd);
}

TEST_F(TShellTest, HelpShowsTheManualAndClosingTheMainWindowClosesIt) {
    EXPECT_TRUE(driver.runScript([&] { command(CM_HELP); }));
    ASSERT_FALSE(driver.helpCalls().empty());
    EXPECT_EQ(driver.helpCalls()[0].file, kHelpFile);
    EXPECT_EQ(driver.helpCalls()[0].command, HELP_INDEX);
    EXPECT_FALSE(helpDocumentPath(kHelpFile).isEmpty());
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());

    // The help window must go together with the main window, and helpWindow() must give null
    // afterwards instead of a pointer to a destroyed window.
    main.reset();
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(TShellTest, AboutShowsTheAboutBoxUntilOk) {
    driver.onPanel("TBAboutPanel", [](TPanelView& p) {
        EXPECT_TRUE(p.hasControl(IDC_ABOUTBANNER));
        EXPECT_TRUE(p.hasControl(IDC_ABOUTFRAME1));
        EXPECT_TRUE(p.hasControl(IDC_ABOUTFRAME2));
        // The click closes the box at once, while the script is still running, so the next line
        // can already see it closed.
        p.click(IDOK);
        EXPECT_FALSE(p.isOpen());
    });
    EXPECT_TRUE(driver.runScript([&] { command(CM_ABOUTTOURBOOK); }));
    ASSERT_EQ(driver.panels().size(), 1u);
    EXPECT_EQ(driver.panels()[0].result, IDOK);
}

TEST_F(TShellTest, ClickingThePictureChangesNothing) {
    searchParameters.musicTypes = 9;
    markClipboard();
    EXPECT_TRUE(driver.runScript([&] { mainView().click(IDC_LOGOPICTURE); }));
    // Nothing recorded by the driver means that the click opened nothing. The checks after it
    // cover what could change silently.
    EXPECT_TRUE(driver.transcript().empty());
    EXPECT_EQ(searchParameters.musicTypes, 9);
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    EXPECT_EQ(countRecords(), 3);
}

TEST_F(TShellTest, ClosingTheMainWindowEndsTheRunWithTheApplicationsStatus) {
    // The application makes its own main window in Run(), so the fixture's window goes first.
    main.reset();
    Ttourbook application("Tourbook");
    // Fires once the event loop is running. Run() blocks until the main window closes, so the
    // steps have to be set up before it is called.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(application.MainWindow, nullptr);
        // Opens help before the main window closes, so the test also shows that an open help
        // window does not keep the run going.
        application.MainWindow->notify(CM_HELP, 0);
        EXPECT_NE(helpWindow(), nullptr);
        // A value other than 0, so that the result of Run() can be told from a plain success.
        application.Status = 3;
        driver.view(*application.MainWindow).closeWindow();
    });
    EXPECT_EQ(application.Run(), 3);
    EXPECT_EQ(countRecords(), 3);
}

TEST_F(TShellTest, ExitEndsTheProgramAtOnceWithStatusZero) {
    // The exit happens in a child process, or it would end the test program itself. In the
    // threadsafe style the child runs this test from its start, so it has a fixture and a main
    // window of its own.
    EXPECT_EXIT(command(CM_QUIT), ::testing::ExitedWithCode(0), "");
}
