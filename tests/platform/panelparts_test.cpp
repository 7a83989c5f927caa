// What the layer gives panels besides the template's controls: static texts
// set while the panel is open, progress bars, captions, lines below the
// controls, the question before a window closes, and failure boxes.
#include "testtemplates.h"

#include "base/failure.h"
#include "platform/qt/failurebox.h"
#include "platform/qt/progressbar.h"
#include "platform/qt/static.h"
#include "support/qt/paneldriver.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

// Opens panels of the layer and compares what was set through its classes with what the Qt widgets
// underneath then hold. The parts tests hand a TPartsPanel and a script to run, which registers
// the script with a driver and then executes the dialog, so the script acts while the panel is
// open. Its two members attach to the template's controls by id. The close test shows a window
// modelessly without a driver, and the failure box test uses the driver to answer message boxes
// and read what they and the sounds were.
struct TPartsPanel : TTestPanel {
    TPartsPanel()
        : TTestPanel(nullptr, "PartsPanel"), text(this, kPartsText), bar(this, kPartsBar) {}
    TStatic text;
    TProgressBar bar;
};

// Runs the panel under the driver; the script acts while it is open.
void run(TPartsPanel* panel, const std::function<void(TPartsPanel&, TPanelView&)>& script) {
    // The handler has to be registered before runScript, because ExecDialog runs the panel modally
    // and the script can act only from inside that call.
    TPanelDriver driver;
    driver.onPanel("PartsPanel", [&](TPanelView& p) {
        script(*panel, p);
        // A script may have closed the panel itself; one that has not is closed here so that
        // ExecDialog can return.
        if (p.isOpen())
            p.closeWindow();
    });
    EXPECT_TRUE(driver.runScript([&] { ExecDialog(panel); }));
}

// The cast gives null if the control's widget is not a QLabel.
QLabel* label(TPanelView& p) {
    return qobject_cast<QLabel*>(p.dialog().controlWidget(kPartsText));
}

} // namespace

TEST(TStaticTest, TextsInEitherCharacterSetAndALongOneCutInTheMiddle) {
    run(new TPartsPanel, [](TPartsPanel& panel, TPanelView& p) {
        // SetText takes the Windows character set: the single byte C9 is the accented capital that
        // UTF-8 writes as C3 89. The ampersand comes back as it was given.
        panel.text.SetText("\xC9toile & Co");
        EXPECT_EQ(label(p)->text(), QString::fromUtf8("\xC3\x89toile & Co"));
        // D0 96 is one Cyrillic letter in UTF-8, which the Western Windows character set cannot
        // hold, hence the separate setter.
        panel.text.SetUnicodeText("\xD0\x96urnal");
        EXPECT_EQ(label(p)->text(), QString::fromUtf8("\xD0\x96urnal"));

        const std::string path =
            "/home/someone/Music/\xD0\x96urnal/a folder of a great length/file.csv";
        panel.text.SetElidedText(path);
        const QString whole = QString::fromStdString(path);
        const QString shown = label(p)->text();
        // How many characters fit depends on the font, so the checks fix no exact text: shorter
        // than the path, two characters kept at each end, and the ellipsis U+2026 in between.
        EXPECT_LT(shown.size(), whole.size());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/h"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("sv"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        // The cut loses part of the path for the eye, so the tool tip and the accessible name have
        // to carry it whole.
        EXPECT_EQ(label(p)->toolTip(), whole);
        EXPECT_EQ(label(p)->accessibleName(), whole);
    });
}

TEST(TProgressBarTest, FillsOverItsRangeAndTakesNoFocus) {
    run(new TPartsPanel, [](TPartsPanel& panel, TPanelView& p) {
        auto* bar = qobject_cast<QProgressBar*>(p.dialog().controlWidget(kPartsBar));
        // A failed assertion leaves just this lambda; run still goes on to close the panel.
        ASSERT_NE(bar, nullptr);
        panel.bar.SetRange(0, 4);
        panel.bar.SetPosition(1);
        EXPECT_EQ(bar->maximum(), 4);
        EXPECT_EQ(bar->value(), 1);
        // Position 1 in the range 0 to 4 is a quarter of the way, hence 25%.
        EXPECT_EQ(bar->text(), QStringLiteral("25%"));
        EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    });
}

TEST(TDialogTest, ACaptionSetBeforeOrAfterTheWindowExists) {
    auto* panel = new TPartsPanel;
    // No window exists yet, so the panel has to keep this caption until run opens it; the second
    // call below changes the title of the open window.
    panel->SetCaption("Caf\xE9");
    run(panel, [](TPartsPanel& opened, TPanelView& p) {
        EXPECT_EQ(p.title(), "Caf\xE9");
        opened.SetCaption("Setup");
        EXPECT_EQ(p.title(), "Setup");
    });
}

TEST(TDialogTest, ALineBelowTheControlsHasItsNameAndText) {
    run(new TPartsPanel, [](TPartsPanel& panel, TPanelView& p) {
        // Taken before the line is added, so the last height check can show that the window grew
        // to make room.
        const int height = p.window()->height();
        TTextLine line = panel.addLineBelow("countLine");
        ASSERT_TRUE(line);
        line.SetText("12 of 3,456 records \xB7 ok");
        // The name given to addLineBelow is the Qt object name, which is how the label is found
        // here.
        const auto* shown = p.window()->findChild<QLabel*>(QStringLiteral("countLine"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), QString::fromUtf8("12 of 3,456 records \xC2\xB7 ok"));
        EXPECT_GT(p.window()->height(), height);
        // A handle without a line shows nothing and does nothing.
        TTextLine none;
        EXPECT_FALSE(none);
        none.SetText("nothing");
    });
}

TEST(TDialogTest, CanCloseKeepsAWindowShownModelesslyOpen) {
    // Counts how often it is asked and answers with mayClose, so the test can tell a refused close
    // from one that never asked.
    struct TGuarded : TTestPanel {
        TGuarded() : TTestPanel(nullptr, "TitledPanel") {}
        bool CanClose() override {
            ++asked;
            return mayClose;
        }
        bool mayClose = false;
        int asked = 0;
    };
    TGuarded window;
    window.Show();
    // The first close goes through the Qt widget and is refused; the second goes through
    // CloseWindow and is allowed. The final count of 2 means that each route asked exactly once.
    window.widget()->close();
    EXPECT_TRUE(window.widget()->isVisible());
    window.mayClose = true;
    window.CloseWindow();
    EXPECT_FALSE(window.widget()->isVisible());
    EXPECT_EQ(window.asked, 2);
}

TEST(TFailureBoxTest, TextsIconsCaptionsAndSounds) {
    // Every text of a failure is UTF-8; the boxes show it in the Windows
    // character set.
    TFailure worded;
    worded.message = "Incorrect disk \xC3\xA9!";
    worded.step = "read the script of";
    worded.path = "/media/\xC3\xA9t\xC3\xA9/setup.inf";
    worded.detail = "it names disk 3";
    // ENOENT supplies the words after the colon in the expected texts; the verb and the path make
    // up the part before it.
    const TFailure system = systemFailure("open", "/tmp/\xC3\xA9t\xC3\xA9.csv", ENOENT);
    // The report closures capture the two failures above by reference, and each runs later inside
    // the driver. The last column says whether a sound is expected: the reportFailure cases have
    // one, the reportStop cases none.
    struct Case {
        const char* name;
        std::function<void()> report;
        std::string text;
        std::string caption;
        TMessageStyle style;
        bool sound;
    } cases[] = {
        {"a reason under the lead", [&] { reportFailure(system, "Could not read the file."); },
         "Could not read the file.\nCould not open /tmp/\xE9t\xE9.csv: No such file or directory",
         kCaption, TMessageStyle::ExclamationOk, true},
        {"a message as it is worded", [&] { reportFailure(worded, "Could not save."); },
         "Could not save.\nIncorrect disk \xE9!", kCaption, TMessageStyle::ExclamationOk, true},
        {"the reason alone", [&] { reportFailure(system); },
         "Could not open /tmp/\xE9t\xE9.csv: No such file or directory", kCaption,
         TMessageStyle::ExclamationOk, true},
        {"a stop under the dialog's caption", [&] { reportStop(system, "Tourbook Setup"); },
         "Could not open /tmp/\xE9t\xE9.csv: No such file or directory", "Tourbook Setup",
         TMessageStyle::StopOk, false},
        {"a worded stop with its step", [&] { reportStop(worded, "Tourbook Setup"); },
         "Incorrect disk \xE9!\n\nCould not read the script of /media/\xE9t\xE9/setup.inf: it "
         "names disk 3",
         "Tourbook Setup", TMessageStyle::ExclamationOk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver for each case starts with no recorded messages or sounds, so the counts
        // below belong to this case alone.
        TPanelDriver driver;
        // The answer is set beforehand, since the report does not return until its box is
        // answered.
        driver.answerMessage(IDOK);
        EXPECT_TRUE(driver.runScript(c.report));
        // Stops the test before the index below could read from an empty list.
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, c.text);
        EXPECT_EQ(driver.messages()[0].caption, c.caption);
        EXPECT_EQ(driver.messages()[0].style, c.style);
        EXPECT_EQ(driver.sounds().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(driver.sounds()[0], TSound::Asterisk);
        }
    }
}
