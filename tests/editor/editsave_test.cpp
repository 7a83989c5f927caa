// What keeps the editor's records safe: characters the file cannot hold are
// refused, a save that fails leaves the old file and keeps every record, a
// file that another program changed is not replaced without asking, and
// records changed in memory are asked about when the program is left.
#include "edittest.h"

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "editor/databasesave.h"
#include "editor/editpanel.h"
#include "resources/tourbkid.h"
#include "shell/mainwindow.h"
#include "shell/statusline.h"

#include <QLineEdit>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a step with the file system's permission checks in force, also when
// the tests run as the superuser (who would pass them all).
template <class F> void asOrdinaryUser(F step) {
    // Only the effective id changes. The real id stays that of the superuser, which is why the
    // second seteuid may take it back. 65534 stands for any id other than 0.
    const bool root = ::geteuid() == 0;
    if (root) {
        // When the switch fails, ASSERT_EQ returns from here and the step is not run, so it never
        // passes merely because the superuser may do everything.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    step();
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
}

// Caps the size of files this process may write for as long as the object lives. The destructor
// puts the saved limit back, so the block around the object decides which writes fail.
struct TFileSizeLimit {
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default this signal ends the process at the first write past the limit. Ignored, it
        // lets the write fail with EFBIG, the reason the save test looks for in the message.
        std::signal(SIGXFSZ, SIG_IGN);
        // Starting from a copy keeps the hard limit. Only the soft limit is lowered, and an
        // ordinary process may raise that again up to the hard one, as the destructor has to.
        struct rlimit limit = old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
    struct rlimit old {};
};

} // namespace

// A refused save must change nothing: the panel keeps the text, the record keeps its old fields
// and the database does not count as changed.
TEST_F(TEditTest, CharactersTheFileCannotHoldAreRefusedNamingTheField) {
    const struct {
        const char* what;
        int id;
        bool pasted;
        const char* text; // UTF-8
        const char* field;
    } cases[] = {
        {"a star typed into the second address line", kEditAddress2, false, "Box *4",
         "Address (second line)"},
        {"a star in the fax line number", kEditFaxNumber, false, "1*", "FAX"},
        {"a tab pasted", kEditAddress1, true, "1\t2 Main St", "Address"},
        {"a line break pasted", kEditContact, true, "Ann\nLee", "Contact"},
        {"a carriage return pasted", kEditZip, true, "12\r34", "ZIP"},
        {"a character outside the Windows character set", kEditCity, true,
         "\xC5\x81\xC3\xB3\x64\xC5\xBA", "City"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // Exactly one answer is queued, for the one box that names the field. Closing the window
        // afterwards must not ask anything.
        answer(IDOK);
        std::string shown;
        EXPECT_TRUE(edit([&](TPanelView& p) {
            // "Blue D" is the shortest beginning that tells Blue Door from Blue Note, so the panel
            // shows Blue Door before a field is spoilt.
            p.type(kEditName, "Blue D");
            if (c.pasted) {
                p.focus(c.id);
                // End puts the caret behind the field's text and drops a selection, which a paste
                // would otherwise replace.
                p.pressKey(Qt::Key_End);
                paste(p, c.id, c.text);
            } else {
                p.replaceText(c.id, c.text);
            }
            // Read back from the field instead of taken from c.text, because a pasted text may
            // stand behind what the field already held.
            shown = p.text(c.id);
            p.click(kEditSaveButton);
            // Refused: the record stays shown with the text as typed.
            EXPECT_EQ(editPanel(p).shownRecord(), findRecord("Blue Door"));
            EXPECT_EQ(p.text(c.id), shown);
            p.closeWindow();
        }));
        // An ASSERT, since the next lines read message 0 and would run past an empty list.
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_NE(driver.messages()[0].text.find(std::string("the ") + c.field + " field"),
                  std::string::npos)
            << driver.messages()[0].text;
        EXPECT_EQ(driver.messages()[0].caption, "Tourbook");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
        EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Information});
        rec* r = findRecord("Blue Door");
        ASSERT_NE(r, nullptr);
        // Fields on both sides of the refused one are compared. A save that copied fields one by
        // one until it met the bad character would leave some of them altered.
        EXPECT_STREQ(r->address1, "2 Oak St");
        EXPECT_STREQ(r->contact, "Bob Roe");
        EXPECT_STREQ(r->city, "Salem");
        EXPECT_FALSE(databaseChangedSinceWrite());
        // Each case gets its own directory and window, so the fixture is taken down by hand here.
        // It runs once more after the last case, when the window and directory are already gone.
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, ANameOutsideTheCharacterSetTypedForASearchIsKeptAndRefused) {
    open();
    answer(IDOK);
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D"); // a type and music types to add with
        p.replaceText(kEditName, "");
        paste(p, kEditName, "\xC5\x81\xC3\xB3\x64\xC5\xBA Club"); // no record begins so
        // The text is read from the widget as a QString, since p.text gives a narrow std::string
        // and these characters are the very ones that may not survive such a conversion.
        auto* edit = qobject_cast<QLineEdit*>(p.dialog().controlWidget(kEditName));
        EXPECT_EQ(edit->text(), QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA Club"));
        p.click(kEditSaveButton);
        EXPECT_EQ(edit->text(), QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA Club"));
        p.closeWindow();
    }));
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_NE(driver.messages()[0].text.find("the Name field"), std::string::npos);
    // Still the five records of kEditRecords: the refused name added none.
    EXPECT_EQ(listNames().size(), 5u);
}

TEST_F(TEditTest, ANewRecordWithAStarIsRefusedAndCharactersOfTheSetAreKept) {
    open();
    answer(IDOK);
    EXPECT_TRUE(edit([this](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.click(kEditNewButton);
        p.type(kEditName, "Star*Bar");
        p.click(kEditSaveButton);
        // The refusal must not leave the new-record mode, or the corrected name below would go
        // into an existing record instead of a new one.
        EXPECT_TRUE(editPanel(p).inNewRecordMode());
        EXPECT_EQ(p.text(kEditName), "Star*Bar");
        p.replaceText(kEditName, "");
        paste(p, kEditName, "Caf\xC3\xA9 \xE2\x82\xAC");
        paste(p, kEditCity, "Z\xC3\xBCrich");
        // CLOSE saves and writes the file, where SAVE changes only the records in memory. The file
        // can therefore be checked below.
        p.click(kEditCloseButton);
        EXPECT_FALSE(p.isOpen());
    }));
    EXPECT_EQ(driver.messages().size(), 1u);
    rec* r = findRecord("Caf\xE9 \x80");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->city, "Z\xFCrich");
    EXPECT_EQ(findRecord("Star*Bar"), nullptr);
    // Written and read back whole.
    EXPECT_NE(fileLines()[3].find("*Caf\xE9 \x80***Z\xFCrich*"), std::string::npos);
}

// Both ways of failing go through the same steps: CLOSE fails, the panel stays open with its text,
// the old file is unchanged byte for byte, and a second CLOSE succeeds once the obstacle is gone.
TEST_F(TEditTest, ASaveThatFailsKeepsThePanelTheRecordsAndTheOldFile) {
    const struct {
        const char* what;
        const char* reason;
    } cases[] = {
        {"a folder that cannot be written", "writable"},
        {"a file-size limit", std::strerror(EFBIG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        const std::string before = fileBytes();
        const bool sizeLimit = std::string(c.what) == "a file-size limit";
        answer(IDOK);
        // The limit holds for the journal of edits too, which says so once.
        if (sizeLimit)
            answer(IDOK);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.type(kEditName, "Blue D");
            p.replaceText(kEditCity, "Lost City");
            if (sizeLimit) {
                // 64 bytes are too few for even the first record, whose unscrambled line has 72
                // characters. The limit ends with this block, before the second CLOSE.
                TFileSizeLimit limit(64);
                p.click(kEditCloseButton);
            } else {
                // Mode 0555 lets everyone read and enter the folder but nobody create a file in
                // it. The other user id used for the step still has to reach the data, which 0700
                // would prevent.
                ASSERT_EQ(::chmod(data->path().c_str(), 0555), 0);
                asOrdinaryUser([&] { p.click(kEditCloseButton); });
                // Done after asOrdinaryUser has put the id back, because only the folder's owner
                // or the superuser may change its mode.
                ASSERT_EQ(::chmod(data->path().c_str(), 0700), 0);
            }
            EXPECT_TRUE(p.isOpen());
            EXPECT_EQ(p.text(kEditCity), "Lost City");
            EXPECT_EQ(fileBytes(), before);
            // The cause is gone: CLOSE again writes.
            p.click(kEditCloseButton);
            EXPECT_FALSE(p.isOpen());
        }));
        // With the size limit the journal complains first and the save second, so the save's box
        // is the last one in both cases.
        ASSERT_EQ(driver.messages().size(), sizeLimit ? 2u : 1u);
        if (sizeLimit) {
            const std::string& journal = driver.messages()[0].text;
            EXPECT_NE(journal.find("journal"), std::string::npos) << journal;
            EXPECT_NE(journal.find(std::strerror(EFBIG)), std::string::npos) << journal;
        }
        const auto& box = driver.messages().back();
        const std::string& text = box.text;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the fixed text. The file name and the reason may follow in whatever wording.
        EXPECT_EQ(text.rfind(kSaveFailedMessage, 0), 0u) << text;
        EXPECT_NE(text.find("data.tbk"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text << " / " << c.reason;
        EXPECT_EQ(box.style, TMessageStyle::StopOk);
        EXPECT_STREQ(findRecord("Blue Door")->city, "Lost City");
        EXPECT_NE(fileLines()[1].find("*Lost City*"), std::string::npos);
        TearDown();
        driver.clearRecords();
    }
}

// Another record is changed or added on disk while the panel's program holds the old ones. The
// save must keep that change as well as its own, and the status line tells of the merge.
TEST_F(TEditTest, AFileChangedByAnotherProgramIsMergedWithoutAQuestion) {
    const struct {
        const char* what;
        bool sameSizeAndTime;
    } cases[] = {
        {"another size", false},
        {"the same size and time", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        const std::string path = data->file("data.tbk");
        // Taken before the file is replaced, so that its times can be put on the new file.
        struct stat loaded {};
        ASSERT_EQ(::stat(path.c_str(), &loaded), 0);
        // The other program's file: another record changed, or one added.
        TStrings theirs = kEditRecords;
        if (c.sameSizeAndTime) {
            // Index 2 is the first letter of the name, after "0*". One letter replaces another, so
            // the file keeps its length. The merged file is expected in the other program's order,
            // with "Ice Booking" still first although it no longer sorts there.
            theirs[0][2] = 'I'; // "Ice Booking"
        } else {
            theirs.push_back(recordLine(1, "Their Club", "Troy", 2, 1));
        }
        data->writeDatabase(theirs);
        if (c.sameSizeAndTime) {
            // With the old times back and the length equal, size and modification time no longer
            // tell the two files apart. A check of those two alone would miss the change and lose
            // it.
            const struct timespec times[2] = {loaded.st_atim, loaded.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.type(kEditName, "Blue D");
            p.replaceText(kEditCity, "Our City");
            p.click(kEditCloseButton);
            EXPECT_FALSE(p.isOpen());
        }));
        EXPECT_TRUE(driver.messages().empty());
        // Theirs and ours, both.
        TStrings expected = theirs;
        // Blue Door is the second line in both cases, and only its city differs from the other
        // program's file.
        expected[1] = "1*Blue Door*2 Oak St*Suite 5*Our City*11*22222*212*555*0102*212*555*0199*"
                      "Bob Roe*3*";
        EXPECT_EQ(fileLines(), expected);
        EXPECT_EQ(listNames().size(), expected.size());
        // The fixture holds the window as a TDialog. The cast is valid because open() creates a
        // TMainWindow.
        EXPECT_NE(static_cast<TMainWindow&>(*main).statusLine().text().find(kMergedStatus),
                  std::string::npos);
        // What was written is the file now known: the next save merges nothing.
        EXPECT_FALSE(databaseFileChangedElsewhere());
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, ClosingTheMainWindowAsksAboutRecordsNotYetWritten) {
    const struct {
        int answer;
        bool closed;
        bool written;
    } cases[] = {
        {IDCANCEL, false, false},
        {IDNO, true, false},
        {IDYES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        open();
        const std::string before = fileBytes();
        EXPECT_TRUE(edit([](TPanelView& p) {
            p.type(kEditName, "Blue D");
            p.replaceText(kEditCity, "Kept City");
            p.click(kEditSaveButton);
            p.closeWindow(); // the save is in memory only
        }));
        // Forgets what the edit recorded, so that the single message counted below belongs to
        // closing the main window.
        driver.clearRecords();
        // Given to the driver directly, because answer() only stores answers until the next
        // edit().
        driver.answerMessage(c.answer);
        EXPECT_TRUE(driver.runScript([&] { driver.view(*main).closeWindow(); }));
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, "Save changes to the database?");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::QuestionYesNoCancel);
        // Cancel is the one answer that keeps the window open. No closes it and leaves the file as
        // it was.
        EXPECT_EQ(main->widget()->isVisible(), !c.closed);
        if (c.written) {
            EXPECT_NE(fileLines()[1].find("*Kept City*"), std::string::npos);
        } else {
            EXPECT_EQ(fileBytes(), before);
        }
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, LeavingWithoutChangesAsksNothing) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.click(kEditCloseButton);
    }));
    EXPECT_TRUE(driver.runScript([&] { driver.view(*main).closeWindow(); }));
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_FALSE(main->widget()->isVisible());
}

TEST_F(TEditTest, ExitAnsweredCancelStaysAndYesWritesThenEnds) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditCity, "Exit City");
        // SAVE and then closing the panel leaves the change in memory only, which is what makes
        // the program ask on exit.
        p.click(kEditSaveButton);
        p.closeWindow();
    }));
    driver.answerMessage(IDCANCEL);
    EXPECT_TRUE(driver.runScript([&] { driver.view(*main).menu(CM_QUIT); }));
    EXPECT_TRUE(main->widget()->isVisible());
    EXPECT_EQ(fileLines()[1].find("*Exit City*"), std::string::npos);
    // The block runs in a child process, because answering Yes ends the program. The child's
    // memory is lost with it, but the file it wrote is on disk for the check below. The answer is
    // queued inside the block so that it is used there.
    EXPECT_EXIT(
        {
            driver.answerMessage(IDYES);
            driver.view(*main).menu(CM_QUIT);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(fileLines()[1].find("*Exit City*"), std::string::npos);
}
