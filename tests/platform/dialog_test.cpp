// Dialogs: the modal run and its results, the keyboard, the binding of
// handlers to ids, places and sizes in dialog units, templates and menus.
#include "testtemplates.h"

#include "platform/qt/application.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialogtemplate.h"
#include "platform/qt/listbox.h"
#include "resources/tourbkid.h"
#include "support/qt/paneldriver.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keeps the order of arrival, so a test can compare whole sequences for one id without the
// messages of other controls in between.
std::vector<int> codesOf(const std::vector<TMessage>& received, int id) {
    std::vector<int> codes;
    for (const TMessage& m : received) {
        if (m.id == id) {
            codes.push_back(m.code);
        }
    }
    return codes;
}

} // namespace

// Each case runs a new panel with one script and compares what ExecDialog returns. The button's
// handler closes with 1000, a value that neither OK (1) nor a close request (2) gives, so the
// result shows which way the panel was closed.
TEST(TDialogTest, ModalResults) {
    struct Case {
        const char* name;
        const char* panel;
        std::function<void(TPanelView&)> script;
        int result;
    } cases[] = {
        {"a handler closes with its result", "TestPanel",
         [](TPanelView& p) { p.click(kTestButton); }, 1000},
        {"a close request gives 2", "TestPanel", [](TPanelView& p) { p.closeWindow(); }, 2},
        {"OK without a handler closes with 1", "TitledPanel", [](TPanelView& p) { p.click(IDOK); },
         1},
        {"Enter in an edit field is the default button", "TestPanel",
         [](TPanelView& p) {
             p.focus(kTestEdit);
             p.pressEnter();
         },
         1},
        {"Enter on a focused push button clicks it", "TestPanel",
         [](TPanelView& p) {
             p.focus(kTestButton);
             p.pressEnter();
         },
         1000},
        {"Escape does nothing without control 2", "TestPanel",
         [](TPanelView& p) {
             p.pressEscape();
             EXPECT_TRUE(p.isOpen());
             // Escape has left the panel open, so the script must close it another way or the
             // modal run would go on.
             p.click(IDOK);
         },
         1},
        {"Escape is control 2 where there is one", "CancelPanel",
         [](TPanelView& p) { p.pressEscape(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPanelDriver driver;
        auto* panel = new TTestPanel(nullptr, c.panel);
        panel->bindHandler(kTestButton, [panel](TMessage& m) {
            if (m.code == BN_CLICKED) {
                panel->CloseWindow(1000);
            }
        });
        // No case expects -1, so a run that gives no result cannot pass for a good one.
        int result = -1;
        driver.onPanel(c.panel, c.script);
        EXPECT_TRUE(driver.runScript([&] { result = ExecDialog(panel); }));
        EXPECT_EQ(result, c.result);
    }
}

TEST(TDialogTest, ExecCreatesSetsUpOnceBlocksOtherWindowsAndDeletes) {
    struct TWatched : TTestPanel {
        // The flag belongs to the test and is held by reference, because it has to be readable
        // after the panel is gone.
        TWatched(bool& deleted) : TTestPanel(nullptr), deleted_(deleted) {}
        ~TWatched() override { deleted_ = true; }
        bool& deleted_;
    };
    bool deleted = false;
    auto* panel = new TWatched(deleted);
    // This control object is a local of the test, unlike the panel, and is still there when
    // ExecDialog has deleted the panel.
    TListBox list(panel, kTestLeftList);
    panel->onSetup = [&] {
        // The controls exist, and the window is not shown yet.
        EXPECT_EQ(list.AddString("filled in SetupWindow"), 0);
        EXPECT_FALSE(panel->widget()->isVisible());
    };
    TPanelDriver driver;
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        // Setup has run by the time the script starts, and just once. The item added there is in
        // the list, so filling controls during setup is early enough for the first display.
        EXPECT_EQ(panel->setupRuns, 1);
        EXPECT_EQ(p.items(kTestLeftList), std::vector<std::string>{"filled in SetupWindow"});
        // The panel is the active modal widget, which is what keeps input from the application's
        // other windows.
        EXPECT_EQ(QApplication::activeModalWidget(), p.window());
        EXPECT_EQ(p.title(), "Test Panel");
        p.click(IDOK);
    });
    // The result is checked inside the run, and the deletion after it, once ExecDialog has
    // returned.
    EXPECT_TRUE(driver.runScript([&] { EXPECT_EQ(ExecDialog(panel), 1); }));
    EXPECT_TRUE(deleted);
}

TEST(TDialogTest, HandlersGetTheirOwnIdAndCode) {
    auto* panel = new TTestPanel(nullptr);
    panel->recordAll();
    std::vector<TMessage> got; // the panel is gone when its run ends
    panel->onMessage = [&](TMessage& m) {
        got.push_back(m);
        // recordAll() has given OK a handler, so closing is up to this code; the close without a
        // handler is a case of ModalResults.
        if (m.id == IDOK) {
            panel->CloseWindow(IDOK);
        }
    };
    TListBox list(panel, kTestLeftList);
    TComboBox dropDown(panel, kTestDropDown);
    panel->onSetup = [&] {
        // The list sorts these to a, b, c. Selecting index 0 therefore picks "a", and the double
        // click on "b" that follows has to move the selection.
        for (const char* item : {"b", "a", "c"}) {
            list.AddString(item);
        }
        for (const char* item : {"one", "two"}) {
            dropDown.AddString(item);
        }
    };
    TPanelDriver driver;
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        p.click(kTestButton);
        p.tick(kTestCheckBox);
        p.click(kTestSecondRadio);
        p.select(kTestLeftList, 0);
        p.doubleClick(kTestLeftList, "b");
        p.doubleClick(kTestLeftList, "b");
        p.type(kTestEdit, "xy");
        p.choose(kTestDropDown, "two");
        p.type(kTestSortedCombo, "q");
        panel->notify(kIdWithoutHandler, BN_CLICKED); // nothing is bound to it
        p.click(IDOK);
    });
    EXPECT_TRUE(driver.runScript([&] { ExecDialog(panel); }));
    EXPECT_EQ(codesOf(got, kTestButton), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(codesOf(got, kTestCheckBox), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(codesOf(got, kTestSecondRadio), std::vector<int>{BN_CLICKED});
    // The first change is the selection of "a", the second the move to "b" in the first double
    // click. The second double click finds "b" already selected and adds just its own code, which
    // leaves two changes and two double clicks.
    EXPECT_EQ(codesOf(got, kTestLeftList),
              (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK, LBN_DBLCLK}));
    EXPECT_EQ(codesOf(got, kTestDropDown), std::vector<int>{CBN_SELCHANGE});
    EXPECT_EQ(codesOf(got, kTestSortedCombo), std::vector<int>{CBN_EDITCHANGE});
    EXPECT_EQ(codesOf(got, IDOK), std::vector<int>{BN_CLICKED});
    EXPECT_TRUE(codesOf(got, kIdWithoutHandler).empty());
    // The edit field: the focus came and went, and each typed key changed it.
    const std::vector<int> edit = codesOf(got, kTestEdit);
    // Two typed characters, two changes.
    EXPECT_EQ(std::count(edit.begin(), edit.end(), EN_CHANGE), 2);
    // The field gets the focus before the first key can change it, so this code comes first.
    EXPECT_EQ(edit.front(), EN_SETFOCUS);
    EXPECT_NE(std::find(edit.begin(), edit.end(), EN_KILLFOCUS), edit.end());
    // Nothing arrived under another id.
    for (const TMessage& m : got) {
        EXPECT_TRUE(m.id == IDOK || m.id == kTestButton || m.id == kTestLeftList ||
                    m.id == kTestEdit || m.id == kTestDropDown || m.id == kTestSortedCombo ||
                    m.id == kTestSecondRadio || m.id == kTestCheckBox)
            << m.id;
    }
}

TEST(TDialogTest, PlacesAndSizesInDialogUnitsOfTheFont) {
    TPanelDriver driver;
    auto* parent = new TTestPanel(nullptr, "TestPanel");
    parent->bindHandler(kTestButton, [parent](TMessage& m) {
        if (m.code == BN_CLICKED) {
            ExecDialog(new TTestPanel(parent, "TitledPanel"));
        }
    });
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        // The click opens the second panel from inside the handler and comes back when that panel
        // has closed. Only then can the script go on to OK on the first one.
        p.click(kTestButton);
        p.click(IDOK);
    });
    driver.onPanel("TitledPanel", [&](TPanelView& p) {
        const TDialogUnits& u = p.dialog().dialogUnits();
        EXPECT_EQ(u.baseX, TDialogUnits::fromFont(p.window()->font()).baseX);
        EXPECT_EQ(p.window()->font().pointSize(), 8);
        // 10, 6 dialog units from the parent's client origin.
        const QPoint origin = parent->clientWidget()->mapToGlobal(QPoint(0, 0));
        // The offset is converted with the units of the opened panel and added to the parent's
        // client origin in screen coordinates, so a title bar or frame of the parent does not
        // count.
        EXPECT_EQ(p.window()->pos(), origin + QPoint(u.toPixelsX(10), u.toPixelsY(6)));
        EXPECT_EQ(p.dialog().clientWidget()->size(), QSize(u.toPixelsX(100), u.toPixelsY(50)));
        EXPECT_EQ(p.dialog().controlWidget(IDOK)->geometry(), u.toPixels(50, 30, 40, 14));
        p.closeWindow();
    });
    EXPECT_TRUE(driver.runScript([&] { ExecDialog(parent); }));
    ASSERT_EQ(driver.panels().size(), 2u);
    // Panels are listed as they end, so the inner one comes before the one that opened it. Its
    // result is 2 because it was closed by a close request.
    EXPECT_EQ(driver.panels()[0].name, "TitledPanel");
    EXPECT_EQ(driver.panels()[0].result, 2);
}

TEST(TDialogTest, DialogUnitsRoundToPixels) {
    struct Case {
        // The rule is base * units / divisor, rounded to the nearest pixel, with 4 across and 8
        // down. So 17 * 73 / 8 = 155.125 gives 155, and 15 * 1 / 8 = 1.875 gives 2.
        int base, units, divisor, pixels;
    } cases[] = {
        {7, 18, 4, 32}, // 31.5 rounds up
        {7, 4, 4, 7},    {8, 136, 4, 272}, {17, 73, 8, 155},
        {16, 13, 8, 26}, {15, 1, 8, 2},    {7, 0, 4, 0},
    };
    for (const Case& c : cases) {
        TDialogUnits u;
        // Both bases get the same value, since the divisor decides below which direction is
        // tested.
        u.baseX = c.base;
        u.baseY = c.base;
        EXPECT_EQ(c.divisor == 4 ? u.toPixelsX(c.units) : u.toPixelsY(c.units), c.pixels)
            << c.base << " " << c.units;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the metrics independent of the screen's resolution. The average width
    // still depends on the font found, so it is only checked against a wide range.
    font.setPixelSize(20);
    const TDialogUnits u = TDialogUnits::fromFont(font);
    EXPECT_EQ(u.baseY, QFontMetrics(font).height());
    EXPECT_GT(u.baseX, 5);
    EXPECT_LT(u.baseX, 20);
}

TEST(TDialogTest, TemplatesAreFoundWithoutRegardToCase) {
    EXPECT_NE(findDialogTemplate("LogoPanel"), nullptr);
    // The same pointer, not merely an equal template: both spellings lead to one entry.
    EXPECT_EQ(findDialogTemplate("LogoPanel"), findDialogTemplate("LOGOPANEL"));
    EXPECT_NE(findDialogTemplate("tbaboutpanel"), nullptr);
    EXPECT_NE(findDialogTemplate("TBOptionsPanel"), nullptr);
    EXPECT_EQ(findDialogTemplate("NoSuchPanel"), nullptr);
    EXPECT_NE(findMenuTemplate("tourbook"), nullptr);
}

TEST(TDialogDeathTest, AMissingIdOrTemplateFailsLoudly) {
    // The statement runs in a child process that is expected to die, so the panel made there is of
    // no concern to the other tests. The text is a pattern that has to be found in the error
    // output.
    EXPECT_DEATH(
        {
            auto* panel = new TTestPanel(nullptr);
            TListBox missing(panel, kIdWithoutControl);
            ExecDialog(panel);
        },
        "dialog \"TestPanel\" has no control with id 999");
    // Fails in the constructor already; no window needs to be created for it.
    EXPECT_DEATH({ TTestPanel panel(nullptr, "NoSuchPanel"); },
                 "no dialog template named \"NoSuchPanel\"");
    // Building the control object early is allowed. SetFocus is what needs a widget, and there is
    // none until the dialog's window is created.
    EXPECT_DEATH(
        {
            TTestPanel panel(nullptr);
            TListBox early(&panel, kTestLeftList);
            early.SetFocus();
        },
        "before its dialog's window exists");
}

TEST(TDialogTest, MenuCommandsAreBoundLikeControls) {
    TTestPanel window(nullptr, "LOGOPANEL");
    window.recordAll();
    // The menu is attached to a window that exists, so Create() comes first. There is no modal run
    // in this test.
    window.Create();
    window.AttachMenu("TOURBOOK");
    ASSERT_NE(window.menuBar(), nullptr);
    std::vector<std::string> seen;
    for (QAction* popup : window.menuBar()->actions()) {
        seen.push_back(popup->text().toStdString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"&File", "&Edit", "&Help"}));
    for (int id : {CM_NEWSEARCH, CM_QUIT, CM_OPTIONS, CM_ABOUTTOURBOOK}) {
        // The commands are bound one by one under their ids, with the same record method that
        // notes the messages of controls.
        window.bind(id, &TTestPanel::record);
    }
    TPanelDriver driver;
    TPanelView view = driver.view(window);
    for (int id : {CM_NEWSEARCH, CM_QUIT, CM_OPTIONS, CM_ABOUTTOURBOOK}) {
        view.menu(id);
    }
    // A command arrives under its own id with the code of a button click, so a handler need not
    // tell a menu item from a button.
    EXPECT_EQ(window.received, (std::vector<TMessage>{{CM_NEWSEARCH, BN_CLICKED},
                                                      {CM_QUIT, BN_CLICKED},
                                                      {CM_OPTIONS, BN_CLICKED},
                                                      {CM_ABOUTTOURBOOK, BN_CLICKED}}));
    // There is no runScript() here whose result would report a step that went wrong, so the driver
    // is asked directly.
    EXPECT_TRUE(driver.failures().empty());
}

TEST(TDialogTest, TheApplicationRunsUntilTheMainWindowCloses) {
    struct TApp : TApplication {
        TApp() : TApplication("Tourbook") {}
        void InitMainWindow() override {
            MainWindow = new TTestPanel(nullptr, "LOGOPANEL");
            // Run() is expected to return this value, which none of the dialog results used above
            // could be mistaken for.
            Status = 7;
        }
    } app;
    bool wasShown = false;
    // Once the run is going, a close request for the main window.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(app.MainWindow, nullptr);
        // Noted while the run is going, since the window no longer exists when Run() returns. The
        // timer fires from the event loop, by which time the window must have been shown.
        wasShown = app.MainWindow->widget()->isVisible();
        // A help window or another top-level window does not keep it going.
        app.MainWindow->widget()->close();
    });
    EXPECT_EQ(app.Run(), 7);
    EXPECT_TRUE(wasShown);
    // Closing the main window ended the run and also cleared the pointer, so nothing is left to
    // delete here.
    EXPECT_EQ(app.MainWindow, nullptr);
    EXPECT_EQ(app.Name(), "Tourbook");
}
