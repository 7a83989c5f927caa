// The help window's keys: back and forward, finding text, printing, and
// closing with Escape or Ctrl+W.
#include "platform/qt/help.h"
#include "platform/qt/modalobserver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// The help window, open on the contents and ready for keys.
QWidget* openHelpWindow() {
    WinHelp(nullptr, "tourbook.hlp", HELP_INDEX, 0);
    QWidget* window = helpWindow();
    if (window) {
        // Keys go to the focus widget, so the window is given up to a second to become active. The
        // outcome is ignored: a window that is not active in time is still returned.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 1000);
    }
    return window;
}

// Waits until the window has been deleted after closing.
bool closedAndGone() {
    // Up to 100 rounds of 10 ms, about a second. The wait must run the event loop, since a
    // deferred deletion is carried out there; a plain sleep would never see the window go.
    for (int i = 0; i < 100 && helpWindow(); ++i)
        QTest::qWait(10);
    return helpWindow() == nullptr;
}

// Answers the print dialog with Cancel and says what it was.
class TPrintObserver : public TModalObserver {
  public:
    // Keeps the observer found in place, which the destructor installs again; observers must
    // therefore end in the reverse order of their creation.
    TPrintObserver() : previous_(modalObserver()) { setModalObserver(this); }
    ~TPrintObserver() override { setModalObserver(previous_); }
    void modalStarted(TModalRun& run) override {
        // Recorded before the type is checked, so a modal run that is not a print dialog shows up
        // in the names too.
        names.push_back(run.name);
        // Without the reject the dialog would wait for a user. The cast gives null for other
        // windows, which are left alone.
        if (auto* dialog = qobject_cast<QPrintDialog*>(run.window))
            dialog->reject();
    }
    void modalEnded(const TModalRun&, int) override {}
    std::vector<std::string> names;

  private:
    TModalObserver* previous_;
};

TEST(THelpKeys, EscapeAndCtrlWCloseTheWindow) {
    ASSERT_FALSE(helpDocumentPath("tourbook.hlp").isEmpty());
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        QWidget* window = openHelpWindow();
        ASSERT_NE(window, nullptr);
        // Sent where a typed key would go; the window itself serves when no widget has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        key.key(), key.keyboardModifiers());
        EXPECT_TRUE(closedAndGone()) << QKeySequence(key).toString().toStdString();
    }
}

TEST(THelpKeys, CtrlFFindsTextAndEscapeClosesTheFindBarFirst) {
    QWidget* window = openHelpWindow();
    ASSERT_NE(window, nullptr);
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    auto* find = window->findChild<QLineEdit*>(QStringLiteral("helpFind"));
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isVisible());
    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(find->hasFocus());
    // The browser must select the match while the word is typed; no Return is sent.
    QTest::keyClicks(find, "clipboard");
    EXPECT_EQ(browser->textCursor().selectedText().toLower(), QStringLiteral("clipboard"));
    // F3 goes on to the next place.
    const int first = browser->textCursor().selectionStart();
    QTest::keyClick(find, Qt::Key_F3);
    // Strictly greater, so the document must hold the word at least twice, and staying on the
    // first match fails.
    EXPECT_GT(browser->textCursor().selectionStart(), first);
    EXPECT_EQ(browser->textCursor().selectedText().toLower(), QStringLiteral("clipboard"));

    // The same key has two meanings: in the find bar it hides the bar and the window stays, in the
    // browser it closes the window.
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_NE(helpWindow(), nullptr);
    QTest::keyClick(browser, Qt::Key_Escape);
    EXPECT_TRUE(closedAndGone());
}

TEST(THelpKeys, AltLeftAndAltRightGoBackAndForward) {
    QWidget* window = openHelpWindow();
    ASSERT_NE(window, nullptr);
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    ASSERT_NE(browser, nullptr);
    const QUrl contents = browser->source();
    // Same document with another fragment: moving within one page must also count as a step in the
    // history.
    QUrl section = contents;
    section.setFragment(QStringLiteral("search"));
    browser->setSource(section);
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(browser->source(), contents);
    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(browser->source(), section);
    // Closes the window so that the next test opens a fresh one.
    WinHelp(nullptr, "tourbook.hlp", HELP_QUIT, 0);
}

TEST(THelpKeys, CtrlPOpensThePrintDialog) {
    QWidget* window = openHelpWindow();
    ASSERT_NE(window, nullptr);
    // Must be in place before the key is sent, because the print dialog runs while the key is
    // being handled.
    TPrintObserver observer;
    QTest::keyClick(window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser")), Qt::Key_P,
                    Qt::ControlModifier);
    EXPECT_EQ(observer.names, std::vector<std::string>{"print"});
    WinHelp(nullptr, "tourbook.hlp", HELP_QUIT, 0);
}

} // namespace
