// The system services of the layer: clipboard, wait cursor, message boxes,
// file dialogs, help and the custom-control library.
#include "testtemplates.h"

#include "platform/qt/customcontrols.h"
#include "platform/qt/filedialogs.h"
#include "platform/qt/help.h"
#include "platform/qt/qthost.h"
#include "resources/tourbkid.h"
#include "support/qt/paneldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <typeinfo>

// Runs the layer's services on real Qt objects and reads the outcome back from Qt or from the
// driver's records. Where a service shows a message box or file dialog, the answers are queued on
// a TPanelDriver first, and runScript then makes the call that uses them up. Much of the state
// belongs to the whole process: clipboard, override cursor, environment, working directory, help
// window and custom-control library. Tests therefore check the state they start from or put back
// what they changed, since later tests share it.
TEST(TQtHostTest, TheClipboardGetsUnicodeFromTheWindowsCharacterSet) {
    TPanelDriver driver; // installs the program's host
    // The bytes 0x80, 0x93 and 0x94 tell Windows-1252 from Latin-1: they must become the euro sign
    // and curly quotes, where Latin-1 would give control characters.
    const char text[] = "Caf\xE9 \x80 \x93quoted\x94\r\nnext\r\n";
    putTextOnClipboard(text, std::strlen(text));
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D\r\nnext\r\n"));
    // The way back must give the very bytes that were put in, with \r\n line ends kept.
    EXPECT_EQ(TPanelDriver::clipboardText(), text);
    // The length counts what goes to the clipboard: no final NUL, and not
    // a byte more.
    putTextOnClipboard("abcdef", 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QChar(0)));
}

TEST(TQtHostTest, TheTableGoesWithTheTextAsHtmlAndUtf8) {
    TPanelDriver driver;
    // The host says whether it takes a table; the rest of the test has a meaning only if it does.
    ASSERT_TRUE(host().takesClipboardTable());
    // The two arguments differ in encoding: the text is in the Windows character set, with \xE9 as
    // one byte, while the HTML is already UTF-8, with \xC3\xA9 as two.
    const char text[] = "Caf\xE9,01234\r\n";
    const char html[] = "<table><tr><td>Caf\xC3\xA9</td></tr></table>";
    putTableOnClipboard(text, std::strlen(text), html, std::strlen(html));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString::fromUtf8("Caf\xC3\xA9,01234\r\n"));
    // A separate format from the plain text above, read as raw bytes to show that it holds UTF-8.
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=utf-8")),
              QByteArray("Caf\xC3\xA9,01234\r\n"));
    // The HTML must arrive byte for byte; converting it a second time would spoil the accented
    // letter.
    EXPECT_EQ(data->data(QStringLiteral("text/html")), QByteArray(html));
}

TEST(TQtHostTest, TheWaitCursorGivesBackTheCursorShownBefore) {
    TPanelDriver driver;
    // Null means that no override cursor is set, so the null at the end shows that both cursors
    // were taken back.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TWaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The end of the inner object must take back only its own cursor; the outer one still
        // holds.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TQtHostTest, AlertSoundsComeFromTheSoundThemeOrTheBell) {
    for (TSound s : {TSound::Asterisk, TSound::Question, TSound::Information}) {
        const QStringList command = TQtHost::soundCommand(s);
        // An empty command is accepted, because a machine may have no helper or no sound to play.
        if (!command.isEmpty()) {
            EXPECT_TRUE(QFileInfo(command.first()).isExecutable())
                << command.join(' ').toStdString();
            // The program comes first, followed by at least one argument.
            EXPECT_GE(command.size(), 2);
        }
    }
}

namespace {

// A program that does nothing, at path.
void writeFakeProgram(const QString& path) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Without the execute permission a lookup could pass over the file for that reason, and the
    // test would not show that its place was what ruled it out.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// An environment variable set for the life of the object.
class TScopedVariable {
  public:
    // The old state is read in the initializers, before the body overwrites the variable.
    TScopedVariable(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~TScopedVariable() {
        // A variable that was not set is removed again, since being set to an empty value is not
        // the same as being absent.
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(TQtHostTest, SoundHelpersAreFoundOnlyInAbsolutePathEntries) {
    QTemporaryDir work;   // the working directory: helpers in "." and "relative"
    QTemporaryDir system; // an absolute entry of PATH
    QTemporaryDir data;   // a sound theme, so that a helper is wanted
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("relative")));
    // Both helpers lie in the refused places, but only paplay also lies in the absolute one. So
    // canberra-gtk-play must not be found at all, and paplay must be found in exactly one place.
    for (const char* helper : {"canberra-gtk-play", "paplay"}) {
        writeFakeProgram(work.filePath(QString::fromLatin1(helper)));
        writeFakeProgram(work.filePath(QStringLiteral("relative/") + QLatin1String(helper)));
    }
    writeFakeProgram(system.filePath(QStringLiteral("paplay")));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("sounds/freedesktop/stereo")));
    // An empty file will do, because the test only builds the command and does not play the sound.
    QFile theme(data.filePath(QStringLiteral("sounds/freedesktop/stereo/dialog-warning.oga")));
    ASSERT_TRUE(theme.open(QIODevice::WriteOnly));
    theme.close();

    const auto cwd = std::filesystem::current_path();
    // Makes "." and "relative" really lead to the fake helpers; elsewhere they would be missed for
    // want of a file.
    std::filesystem::current_path(work.path().toStdString());
    {
        const TScopedVariable themes("XDG_DATA_HOME", data.path());
        // Splits into ".", "relative", an empty entry and the absolute directory. An empty PATH
        // entry traditionally means the working directory, so it must be passed over like the
        // first two.
        const TScopedVariable path("PATH", QStringLiteral(".:relative::") + system.path());
        EXPECT_EQ(TQtHost::findProgram(QStringLiteral("canberra-gtk-play")), QString());
        EXPECT_EQ(TQtHost::findProgram(QStringLiteral("paplay")),
                  system.filePath(QStringLiteral("paplay")));
        // The sound plays through the helper of the absolute entry, named by
        // its absolute path, not through the ones in the working directory.
        const QStringList command = TQtHost::soundCommand(TSound::Asterisk);
        ASSERT_FALSE(command.isEmpty());
        EXPECT_EQ(command.first(), system.filePath(QStringLiteral("paplay")));

        // Saves the value set by the object above. The two are destroyed in reverse order, so this
        // one gives back the first test value and the other then gives back the original PATH.
        const TScopedVariable onlyRelative("PATH", QStringLiteral(".:relative:"));
        EXPECT_EQ(TQtHost::findProgram(QStringLiteral("paplay")), QString());
        // The theme is still there, but with no helper to play it the command is empty.
        EXPECT_TRUE(TQtHost::soundCommand(TSound::Asterisk).isEmpty());
    }
    // Done before the temporary directories are removed at the end of the test.
    std::filesystem::current_path(cwd);
}

TEST(TMessageBoxTest, StylesIconsAndAnswers) {
    struct Case {
        TMessageStyle style;
        int answer;
    } cases[] = {
        {TMessageStyle::Ok, IDOK},
        {TMessageStyle::ExclamationOk, IDOK},
        {TMessageStyle::InformationOk, IDOK},
        {TMessageStyle::QuestionYesNo, IDYES},
        {TMessageStyle::QuestionYesNo, IDNO},
        {TMessageStyle::StopOk, IDOK},
    };
    for (const Case& c : cases) {
        // A new driver for each case, so its records hold this one box only.
        TPanelDriver driver;
        driver.answerMessage(c.answer);
        // No case expects -1, so the value must come from the box. The yes/no style appears with
        // both answers to show that the queued answer decides and not a default button.
        int answer = -1;
        EXPECT_TRUE(driver.runScript(
            [&] { answer = messageBox("Error:\nNo information \xE9", c.style, "System Error"); }));
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(driver.messages().size(), 1u);
        const TSeenMessage& seen = driver.messages()[0];
        // Read back from the box as it was shown: its icon and buttons.
        EXPECT_EQ(seen.style, c.style);
        // The text passes through Qt's Unicode strings, and \xE9 must come back as the same single
        // byte.
        EXPECT_EQ(seen.text, "Error:\nNo information \xE9");
        EXPECT_EQ(seen.caption, "System Error");
    }
}

namespace {

// The settings the main window gives both file dialogs.
struct TSearchFileRecord {
    // Filled on purpose: the open dialog must not offer this text as a file name, and a cancelled
    // dialog must leave it untouched.
    char path[256] = "left over";
    char name[256] = "";
    // Owns the text that ofn.initialDir points to, so the directory outlives the caller's
    // temporary string.
    std::string dir;
    TOpenFileName ofn;
    // Points ofn into the record's own buffers and string. A copied record would still point into
    // the first one, so the tests build a new record for each dialog.
    explicit TSearchFileRecord(const std::string& initialDir, const char* title) : dir(initialDir) {
        ofn.filterLabel = "Tourbook search files";
        ofn.filterPattern = "*.tbs";
        ofn.filterIndex = 1;
        ofn.file = path;
        ofn.maxFile = sizeof path;
        ofn.fileTitle = name;
        ofn.maxFileTitle = sizeof name;
        ofn.initialDir = dir.c_str();
        ofn.title = title;
        ofn.flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        ofn.defExt = "tbs";
    }
};

void writeFile(const QString& path, const char* text) {
    QFile f(path);
    // The file is closed when f goes out of scope, so the text is on disk before a dialog looks
    // for it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(TFileDialogTest, OpenDialogSettingsAndChoice) {
    QTemporaryDir dir;
    writeFile(dir.filePath("rock.tbs"), "0\r\n");
    const std::string cwd = std::filesystem::current_path().string();
    TPanelDriver driver;
    TSearchFileRecord s(dir.path().toStdString(), "Open Saved Search");
    driver.chooseFile(dir.filePath("rock.tbs").toStdString());
    bool chosen = false;
    EXPECT_TRUE(driver.runScript([&] { chosen = GetOpenFileName(s.ofn); }));
    EXPECT_TRUE(chosen);
    // The path buffer gets the full path and the name buffer only the last part, "rock.tbs".
    EXPECT_EQ(std::string(s.path), dir.filePath("rock.tbs").toStdString());
    EXPECT_STREQ(s.name, "rock.tbs");
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const TSeenFileDialog& seen = driver.fileDialogs()[0];
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.title, "Open Saved Search");
    EXPECT_EQ(seen.filter, "Tourbook search files (*.tbs)");
    EXPECT_EQ(seen.initialDir, QDir(dir.path()).absolutePath().toStdString());
    EXPECT_EQ(seen.defaultExtension, "tbs");
    EXPECT_EQ(seen.initialFileName, ""); // not what the buffer held
    // Choosing a file in another directory must not change the program's working directory.
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);

    // Cancelled: false, and the buffers as they were.
    TSearchFileRecord again(dir.path().toStdString(), "Open Saved Search");
    driver.cancelFileDialog();
    // chosen is still true from the first dialog, so a false afterwards comes from this call.
    EXPECT_TRUE(driver.runScript([&] { chosen = GetOpenFileName(again.ofn); }));
    EXPECT_FALSE(chosen);
    EXPECT_STREQ(again.path, "left over");
}

TEST(TFileDialogTest, SaveDialogTakesNewNamesAddsTheExtensionAndAsksBeforeReplacing) {
    QTemporaryDir dir;
    writeFile(dir.filePath("old.tbs"), "old");
    TPanelDriver driver;
    bool chosen = false;
    {
        // A new name typed without extension: ".tbs" is added; the file
        // does not have to exist.
        TSearchFileRecord s(dir.path().toStdString(), "Save Search");
        // "new" becomes "new.tbs", which does not exist, so no question may be asked.
        driver.chooseFile(dir.filePath("new").toStdString());
        EXPECT_TRUE(driver.runScript([&] { chosen = GetSaveFileName(s.ofn); }));
        EXPECT_TRUE(chosen);
        EXPECT_EQ(std::string(s.path), dir.filePath("new.tbs").toStdString());
        EXPECT_TRUE(driver.messages().empty());
        ASSERT_EQ(driver.fileDialogs().size(), 1u);
        EXPECT_TRUE(driver.fileDialogs()[0].save);
        EXPECT_EQ(driver.fileDialogs()[0].title, "Save Search");
    }
    {
        // An existing file: the question; No keeps the dialog open for
        // another choice, here a cancel.
        driver.clearRecords();
        // The driver is shared by the three blocks; with its records cleared, the counts below
        // speak of this dialog alone.
        TSearchFileRecord s(dir.path().toStdString(), "Save Search");
        driver.chooseFile(dir.filePath("old.tbs").toStdString()).answerMessage(IDNO);
        // Not for a second dialog: the answer No leaves the first one open, and this step ends it.
        driver.cancelFileDialog();
        EXPECT_TRUE(driver.runScript([&] { chosen = GetSaveFileName(s.ofn); }));
        EXPECT_FALSE(chosen);
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, "old.tbs already exists.\nDo you want to replace it?");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::QuestionYesNo);
        EXPECT_EQ(driver.messages()[0].caption, "Tourbook");
    }
    {
        driver.clearRecords();
        TSearchFileRecord s(dir.path().toStdString(), "Save Search");
        // Typed without the extension: only "old.tbs" exists, so the extension must be added
        // before the check for an existing file. Otherwise the question would not come and the
        // queued IDYES would be left unused.
        driver.chooseFile(dir.filePath("old").toStdString()).answerMessage(IDYES);
        EXPECT_TRUE(driver.runScript([&] { chosen = GetSaveFileName(s.ofn); }));
        EXPECT_TRUE(chosen);
        EXPECT_EQ(std::string(s.path), dir.filePath("old.tbs").toStdString());
    }
}

TEST(THelpTest, ShowsTheDocumentAndQuitClosesIt) {
    TPanelDriver driver;
    const QString document = helpDocumentPath("tourbook.hlp");
    ASSERT_FALSE(document.isEmpty());
    EXPECT_TRUE(document.endsWith(QStringLiteral("/tourbook-help.html")));
    // The help file's name is matched without regard to case.
    EXPECT_EQ(helpDocumentPath("TOURBOOK.HLP"), document);
    EXPECT_TRUE(helpDocumentPath("other.hlp").isEmpty());

    EXPECT_TRUE(WinHelp(nullptr, "tourbook.hlp", HELP_INDEX, 0));
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
    auto* browser = helpWindow()->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().toLocalFile(), document);
    WinHelp(nullptr, "tourbook.hlp", HELP_INDEX, 0); // the same window again
    // The second call must reuse the window, which therefore appears once among the top-level
    // widgets.
    EXPECT_EQ(QApplication::topLevelWidgets().count(helpWindow()), 1);
    WinHelp(nullptr, "tourbook.hlp", HELP_QUIT, 0);
    // Checked at once, without running the event loop: after HELP_QUIT the window must no longer
    // be reported.
    EXPECT_EQ(helpWindow(), nullptr);
    // Two HELP_INDEX calls and one HELP_QUIT, so index 2 is the quit.
    ASSERT_EQ(driver.helpCalls().size(), 3u);
    EXPECT_EQ(driver.helpCalls()[2].command, HELP_QUIT);

    // A help file without a document: the window says so.
    WinHelp(nullptr, "other.hlp", HELP_INDEX, 0);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->findChild<QTextBrowser*>()->toPlainText().contains(
        QStringLiteral("Help not found")));
    // Closes the window so that it does not stay for later tests.
    WinHelp(nullptr, "other.hlp", HELP_QUIT, 0);
}

TEST(TCustomControlsTest, LoadsOnlyFromAbsolutePlacesBesideTheProgram) {
    // The library is loaded for the whole process, so a test that loads it must unload it again
    // for this to hold.
    ASSERT_FALSE(customControlsLoaded());
    for (const QString& path : customControlsCandidates()) {
        EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QLatin1String(kCustomControlsFile)));
    }
    // A copy of the library in the working directory is not taken.
    QTemporaryDir dir;
    // A copy of the library that the next test loads successfully, so a refusal here is due to the
    // place and not to the file.
    QFile::copy(QStringLiteral(TOURBOOK_BWCC_PATH), dir.filePath(kCustomControlsFile));
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path().toStdString());
    EXPECT_FALSE(customControlsCandidates().contains(dir.filePath(kCustomControlsFile)));
    // The bare file name would lead to the copy in the working directory, so it must be refused
    // for being relative.
    EXPECT_FALSE(loadCustomControlsFrom(QString::fromLatin1(kCustomControlsFile)));
    // Also needs the candidate places to hold no library when the tests run.
    EXPECT_FALSE(loadCustomControls());
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(customControlsLoaded());
}

TEST(TCustomControlsTest, DialogsUseTheLibraryWhileItIsLoaded) {
    // Builds a new window at each call, because the widgets are chosen when the window is created.
    // Size and type name are returned by value, as the window is gone when the lambda ends.
    auto pictureSize = [] {
        TTestPanel window(nullptr, "LOGOPANEL");
        window.Create();
        QWidget* picture = window.controlWidget(IDC_LOGOPICTURE);
        return std::make_pair(picture->size(), std::string(typeid(*picture).name()));
    };
    // Joins the type names of a radio button with kCustomLook and one without it. The names are in
    // the compiler's form, so the test searches them for a class name instead of comparing whole
    // names.
    auto radioType = [] {
        TTestPanel panel(nullptr);
        panel.Create();
        const QWidget* first = panel.controlWidget(kTestFirstRadio);
        const QWidget* alone = panel.controlWidget(kTestAloneRadio);
        return std::string(typeid(*first).name()) + " " + typeid(*alone).name();
    };
    // Taken before loading, as the measure for the state after unloading.
    const auto [plainSize, plainType] = pictureSize();
    EXPECT_EQ(radioType().find("TDiamondRadio"), std::string::npos);

    ASSERT_TRUE(loadCustomControlsFrom(QStringLiteral(TOURBOOK_BWCC_PATH)));
    EXPECT_TRUE(customControlsLoaded());
    {
        const auto [size, type] = pictureSize();
        EXPECT_EQ(size, QSize(272, 157)); // sized to bitmap 1201
        EXPECT_NE(type.find("TPictureButton"), std::string::npos);
        // Only the radio buttons that ask for the custom look get it.
        const std::string radios = radioType();
        EXPECT_NE(radios.find("TDiamondRadio"), std::string::npos);
        // First and last place are the same, so the name occurs exactly once: one of the two radio
        // buttons has the custom look and the other has kept the plain one.
        EXPECT_EQ(radios.find("TDiamondRadio"), radios.rfind("TDiamondRadio"));
        // Lives in this block so that it is destroyed before the library is unloaded; its widgets
        // may use code from the library.
        TTestPanel panel(nullptr);
        panel.Create();
        EXPECT_EQ(panel.widget()->palette().color(QPalette::Window), QColor(0xD4, 0xD0, 0xC8));
    }
    unloadCustomControls();
    EXPECT_FALSE(customControlsLoaded());
    // A window created after the unload must get the same widget type as before the library was
    // loaded.
    EXPECT_EQ(pictureSize().second, plainType);
    EXPECT_GE(plainSize.width(), 272);
}
