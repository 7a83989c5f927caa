// The panel driver: a script that goes wrong fails the test instead of
// hanging it.
#include "testtemplates.h"

#include "support/qt/paneldriver.h"

#include <QMessageBox>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Checks that a panel script that goes wrong ends in a non-fatal failure and gives control back.
// The tests queue steps on a local driver, then let runScript open a TTestPanel whose events use
// the steps up. EXPECT_NONFATAL_FAILURE catches the driver's report, so a test passes when the
// expected complaint is made. The result starts at -1, which tells a run that gave no result from
// one that was ended.
int runTestPanel(TPanelDriver& driver, std::function<void(TTestPanel&)> prepare = nullptr) {
    auto* panel = new TTestPanel(nullptr);
    if (prepare) {
        prepare(*panel);
    }
    int result = -1;
    driver.runScript([&] { result = ExecDialog(panel); });
    return result;
}

} // namespace

TEST(TPanelDriverTest, AnUnexpectedRunIsEndedAndFails) {
    TPanelDriver driver;
    int result = 0;
    // Passes only when the statement makes exactly one non-fatal failure with this text, so a
    // second complaint would fail the test too.
    EXPECT_NONFATAL_FAILURE(result = runTestPanel(driver),
                            "panel \"TestPanel\" opened; the script expected nothing more");
    EXPECT_EQ(result, 2);
    EXPECT_NONFATAL_FAILURE(driver.runScript([] {
        // A wrong answer would add a second failure inside the outer check and so break it as
        // well.
        EXPECT_EQ(messageBox("Sure?", TMessageStyle::QuestionYesNo), IDNO);
    }),
                            "message box \"Sure?\" shown; the script expected nothing more");
    // The panel that was expected did not come; its step is reported.
    driver.clearRecords();
    driver.onPanel("OtherPanel", [](TPanelView&) {});
    EXPECT_NONFATAL_FAILURE(runTestPanel(driver), "expected panel \"OtherPanel\"");
}

TEST(TPanelDriverTest, APanelLeftOpenIsClosedAndFails) {
    TPanelDriver driver;
    // No handler is bound to the button, so the step returns with the panel still open.
    driver.onPanel("TestPanel", [](TPanelView& p) { p.click(kTestButton); });
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = runTestPanel(driver),
                            "the script left panel \"TestPanel\" open");
    EXPECT_EQ(result, 2);
    ASSERT_EQ(driver.panels().size(), 1u);
    EXPECT_EQ(driver.panels()[0].result, 2);
}

TEST(TPanelDriverTest, StepsLeftUnusedFail) {
    TPanelDriver driver;
    // The panel uses up the first step and shows no message box, so the answer is the one step
    // left.
    driver.onPanel("TestPanel", [](TPanelView& p) { p.click(IDOK); }).answerMessage(IDOK);
    EXPECT_NONFATAL_FAILURE(runTestPanel(driver), "1 step(s) of the script left unused");
    // The report also empties the queue, so a leftover cannot answer a later run.
    EXPECT_EQ(driver.pendingSteps(), 0u);
}

TEST(TPanelDriverTest, StepsWrittenInsideAScriptComeFirst) {
    TPanelDriver driver;
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        // Goes ahead of the IDNO already queued: "Inside?" takes IDYES and "After?" takes IDNO.
        // Added at the end, it would leave IDNO for "Inside?".
        driver.answerMessage(IDYES);
        p.click(kTestButton); // asks the question below
        p.click(IDOK);
    });
    driver.answerMessage(IDNO); // for the question after the panel
    int inside = 0, after = 0;
    auto* panel = new TTestPanel(nullptr);
    panel->bindHandler(
        101, [&](TMessage&) { inside = messageBox("Inside?", TMessageStyle::QuestionYesNo); });
    EXPECT_TRUE(driver.runScript([&] {
        ExecDialog(panel);
        after = messageBox("After?", TMessageStyle::QuestionYesNo);
    }));
    EXPECT_EQ(inside, IDYES);
    EXPECT_EQ(after, IDNO);
    EXPECT_EQ(driver.transcript().front(), "panel TestPanel");
}

TEST(TPanelDriverTest, ActingOnAMissingOrDisabledControlFails) {
    TPanelDriver driver;
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        // The failure is caught within the step, so the step goes on to the next action.
        EXPECT_NONFATAL_FAILURE(p.click(kIdNowhere), "has no control 555");
        p.dialog().controlWidget(kTestButton)->setEnabled(false);
        EXPECT_NONFATAL_FAILURE(p.click(kTestButton),
                                "control 101 of panel \"TestPanel\" is disabled");
        EXPECT_NONFATAL_FAILURE(p.doubleClick(kTestLeftList, "absent"), "has no item \"absent\"");
        EXPECT_FALSE(p.isEnabled(kTestButton));
        p.click(IDOK);
    });
    runTestPanel(driver);
}

TEST(TPanelDriverTest, TheWatchdogClosesAWindowTheScriptCannotEnd) {
    TPanelDriver driver(200);
    // The box blocks in its own event loop, so the click on IDOK cannot run until the watchdog has
    // closed it.
    driver.onPanel("TestPanel", [](TPanelView& p) {
        // A box the layer does not know of: nothing answers it.
        QMessageBox::information(nullptr, QStringLiteral("Stray"), QStringLiteral("stray box"));
        p.click(IDOK);
    });
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = runTestPanel(driver), "stayed open longer than 200 ms");
    // Not the 2 of a panel ended by the driver: once the box is gone, the step resumes and clicks
    // OK itself.
    EXPECT_EQ(result, 1);
}
