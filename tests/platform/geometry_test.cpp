// Panels stay on the screen: a panel that its parent's place would push past
// the edge of the available area is moved inside it.
#include "platform/qt/dialoggeometry.h"
#include "support/qt/paneldriver.h"
#include "testtemplates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

TEST(TKeepInside, MovesAFrameAsLittleAsNeeded) {
    const QRect area(0, 0, 800, 600);
    struct Case {
        const char* name;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"inside", {100, 100, 200, 100}, {100, 100}},
        {"past the right", {700, 100, 200, 100}, {600, 100}},
        {"past the bottom", {100, 550, 200, 100}, {100, 500}},
        {"past both", {750, 590, 200, 100}, {600, 500}},
        {"above and left", {-50, -20, 200, 100}, {0, 0}},
        {"wider than the area", {300, 100, 1000, 100}, {0, 100}},
        {"taller than the area", {100, 300, 200, 900}, {100, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keepInside(c.frame, area), c.expected) << c.name;
    }
    EXPECT_EQ(keepInside({1900, 100, 200, 100}, {1024, 0, 1024, 768}), QPoint(1848, 100));
}

TEST(TDialogGeometry, APanelOfAParentAtTheScreensEdgeLiesInsideTheScreen) {
    TPanelDriver driver;
    auto* parent = new TTestPanel(nullptr, "TestPanel");
    parent->bindHandler(kTestButton, [parent](TMessage& m) {
        if (m.code == BN_CLICKED) {
            ExecDialog(new TTestPanel(parent, "TitledPanel"));
        }
    });
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        // The parent in the bottom right corner: its child's place from its
        // client origin would fall off the screen.
        p.window()->move(area.right() - p.window()->width() / 3,
                         area.bottom() - p.window()->height() / 3);
        p.click(kTestButton);
        p.click(IDOK);
    });
    driver.onPanel("TitledPanel", [&](TPanelView& p) {
        const QRect shown = p.window()->frameGeometry();
        EXPECT_TRUE(area.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " in " << area.width() << "x" << area.height();
        p.closeWindow();
    });
    EXPECT_TRUE(driver.runScript([&] { ExecDialog(parent); }));
}
