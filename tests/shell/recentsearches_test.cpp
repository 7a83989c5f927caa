// The recent saved searches of the File menu: the list itself, and the main
// window that keeps it, lists it and runs its entries.
#include "shelltest.h"

#include "platform/qt/settings.h"
#include "shell/recentsearches.h"

#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

using TPaths = std::vector<std::string>;

// Checks the list of recent searches on its own and then through the main window's File menu. The
// menu tests compare what fileMenu reads with what withRecent builds, so the fixed items around
// the recent ones are checked as well. Paths enter the window's list by way of the real open and
// save commands. The answers to the windows these open are queued before the command runs, because
// the driver takes them from its queue as each window appears.
TEST(RecentSearches, NewestFirstEachOnceAtMostFour) {
    TRecentSearches recent;
    // The second "/b.tbs" moves an entry instead of adding one: the list goes from c, b, a to b,
    // c, a. "/d.tbs" then makes four, and "/e.tbs" pushes out "/a.tbs", the oldest.
    for (const char* path : {"/a.tbs", "/b.tbs", "/c.tbs", "/b.tbs", "/d.tbs", "/e.tbs"})
        recent.note(path);
    EXPECT_EQ(recent.paths(), (TPaths{"/e.tbs", "/d.tbs", "/b.tbs", "/c.tbs"}));
    recent.forget("/b.tbs");
    // Forgetting a path that is not listed must change nothing.
    recent.forget("/none.tbs");
    EXPECT_EQ(recent.paths(), (TPaths{"/e.tbs", "/d.tbs", "/c.tbs"}));
    // A list as kept loses its empty entries, repeats and what lies beyond four.
    EXPECT_EQ(TRecentSearches({"/a", "", "/b", "/a", "/c", "/d", "/e"}).paths(),
              (TPaths{"/a", "/b", "/c", "/d"}));
}

TEST(RecentSearches, MenuTextsNumberTheFileNames) {
    // The index counts from 0 and the shown number from 1; the folders are left out.
    EXPECT_EQ(TRecentSearches::menuText(0, "/home/ann/clubs-rock.tbs"), "&1 clubs-rock.tbs");
    // Qt takes a single "&" as the mark of a shortcut letter, so one in a file name must be
    // doubled to be shown.
    EXPECT_EQ(TRecentSearches::menuText(3, "/r&b.tbs"), "&4 r&&b.tbs");
    EXPECT_EQ(TRecentSearches::menuText(1, "plain.tbs"), "&2 plain.tbs");
}

namespace {

// The File menu's items as shown, separators as "-".
std::vector<std::string> fileMenu(TMainWindow& main) {
    std::vector<std::string> seen;
    // Found by its place, so File must stay the first menu of the bar.
    QMenu* file = main.menuBar()->actions().at(0)->menu();
    for (QAction* item : file->actions())
        seen.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    return seen;
}

class TRecentSearchesTest : public TShellTest {
  protected:
    void open(const std::string& name) {
        // The steps stand in the order of the windows: the file dialog first, then the message at
        // the end of the run. runScript fails on an unused step, so this also proves that both
        // windows came.
        driver.chooseFile(data->file(name)).answerMessage(IDOK);
        ASSERT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    }
};

const std::vector<std::string> kBefore = {"&New Search",
                                          "&Open Saved Search",
                                          "&Save Search",
                                          "&Export Records...",
                                          "&Print Records...",
                                          "&Import Records...",
                                          "-"};

std::vector<std::string> withRecent(std::vector<std::string> recent) {
    std::vector<std::string> items = kBefore;
    // The separator after the recent searches belongs to them: with none, the one that ends
    // kBefore is followed directly by Exit.
    if (!recent.empty()) {
        items.insert(items.end(), recent.begin(), recent.end());
        items.push_back("-");
    }
    items.push_back("E&xit");
    return items;
}

} // namespace

TEST_F(TRecentSearchesTest, OpenedAndSavedSearchesAreListedKeptAndRun) {
    EXPECT_EQ(fileMenu(*main), withRecent({}));
    data->write("all.tbs", kEverythingSearch);
    data->write("r&b.tbs", kEverythingSearch);
    open("all.tbs");
    open("r&b.tbs");
    // No message answer is queued here, so a message box after saving would fail the script.
    driver.chooseFile(data->file("saved.tbs"));
    ASSERT_TRUE(driver.runScript([&] { command(CM_SAVESEARCH); }));
    EXPECT_EQ(fileMenu(*main), withRecent({"&1 saved.tbs", "&2 r&&b.tbs", "&3 all.tbs"}));

    // The next start lists them as they were.
    main.reset();
    // The old window is destroyed first, so the new one cannot take the list from it.
    main = std::make_unique<TMainWindow>(nullptr, "LogoPanel");
    main->Create();
    EXPECT_EQ(main->recentSearches().paths(),
              (TPaths{data->file("saved.tbs"), data->file("r&b.tbs"), data->file("all.tbs")}));

    // Choosing one runs it as Open Saved Search does, and it comes first.
    driver.clearRecords();

    // With no file step queued, a file dialog would get this answer, not fit it and fail the
    // script.
    driver.answerMessage(IDOK);
    // The command numbers follow the places in the list: + 2 is the third entry, all.tbs.
    ASSERT_TRUE(driver.runScript([&] { command(CM_RECENTSEARCH1 + 2); }));
    EXPECT_TRUE(driver.fileDialogs().empty());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Copied 3 records to clipboard");
    EXPECT_EQ(TPanelDriver::clipboardText(), kEverythingExport);
    EXPECT_EQ(fileMenu(*main), withRecent({"&1 all.tbs", "&2 saved.tbs", "&3 r&&b.tbs"}));
}

TEST_F(TRecentSearchesTest, AFileThatIsGoneIsToldAndLeavesTheList) {
    data->write("all.tbs", kEverythingSearch);
    data->write("gone.tbs", kEverythingSearch);
    open("all.tbs");
    open("gone.tbs");
    // Removed only after it was opened, so it heads the list as CM_RECENTSEARCH1 while its file is
    // missing.
    data->remove("gone.tbs");
    driver.clearRecords();

    driver.answerMessage(IDOK);
    ASSERT_TRUE(driver.runScript([&] { command(CM_RECENTSEARCH1); }));
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "The saved search " + data->file("gone.tbs") +
                                             " is no longer there; it is taken off the recent "
                                             "searches.");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
    EXPECT_EQ(fileMenu(*main), withRecent({"&1 all.tbs"}));
    // Read through settings of its own while the window is still open: the removal must already be
    // stored by then.
    EXPECT_EQ(TSettings("Tourbook", "Tourbook").texts(TMainWindow::kRecentSearchesKey),
              (TPaths{data->file("all.tbs")}));
}
