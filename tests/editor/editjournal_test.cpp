// What keeps the user's edits when something goes wrong: undo and redo in
// the editor, an emptied name refused, the selection without deleted
// records, a failed CLOSE that keeps the record shown, MERGE CHANGES when
// another program changed the same record, and the changes of a crashed
// session offered back at start.
#include "edittest.h"

#include "datastore/journal.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/sessionchanges.h"
#include "editor/databasesave.h"
#include "editor/editpanel.h"
#include "resources/mergeids.h"
#include "resources/tourbkid.h"
#include "shell/mainwindow.h"
#include "shell/statusline.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the editor panel and the main window by scripted clicks and keys, then compares what the
// panel shows with the record list in memory, the database file and the journal. open() starts a
// session on the sample records, edit() runs a script inside the panel, and replies to message
// boxes are queued before the step that raises them. A stored edit can be in the list while the
// file still holds the old record, so the tests check the two apart. Tests that loop run a whole
// session in each pass and end it with TearDown and clearRecords.
const std::string kBlueDoor =
    "1*Blue Door*2 Oak St*Suite 5*Salem*11*22222*212*555*0102*212*555*0199*Bob Roe*3*";

// The stars around Salem make the match a whole field, and at + 1 steps over the first star so
// that both stay. The line must contain that field: without it find returns npos, npos + 1 wraps
// to 0, and the first five characters would be replaced.
std::string withCity(const std::string& line, const std::string& city) {
    std::string l = line;
    const size_t at = l.find("*Salem*");
    return l.replace(at + 1, 5, city);
}

// Returns an empty list when the folder cannot be opened, so a journal folder that was not made
// counts as no files. Names starting with a dot are skipped, which also drops the entries for the
// folder itself and its parent. readdir gives no fixed order, hence the sort.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(TEditTest, UndoAndRedoStepThroughTheChangesOfTheSession) {
    const struct {
        const char* what;
        std::function<void(TPanelView&)> change;
        TStrings afterChange;
        const char* shownAfterUndo; // "" for no record
    } cases[] = {
        {"a change saved by NEXT",
         [](TPanelView& p) {
             // Typing the start of a name brings up the first record that fits. The D is needed,
             // because "Blue " alone would also fit Blue Note.
             p.type(kEditName, "Blue D");
             p.replaceText(kEditCity, "Rome");
             p.click(kEditNextButton);
         },
         {"Ace Booking", "Blue Door", "Blue Note", "Cellar Records", "Zed Promotions"},
         "Blue Door"},
        {"NEW then SAVE",
         [](TPanelView& p) {
             p.type(kEditName, "Blue D"); // its type and music types stay for the new entry
             p.click(kEditNewButton);
             p.type(kEditName, "Bongo Club");
             p.click(kEditSaveButton);
         },
         {"Ace Booking", "Blue Door", "Blue Note", "Bongo Club", "Cellar Records",
          "Zed Promotions"},
         "Cellar Records"},
        {"DELETE",
         [](TPanelView& p) {
             p.type(kEditName, "Blue D");
             p.click(kEditDeleteButton);
         },
         {"Ace Booking", "Blue Note", "Cellar Records", "Zed Promotions"},
         "Blue Door"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        const std::string before = fileBytes();
        // Only DELETE asks before it acts. Its answer is queued ahead, since the question comes up
        // in the middle of the click.
        if (std::strcmp(c.what, "DELETE") == 0)
            answer(IDYES);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            c.change(p);
            EXPECT_EQ(listNames(), c.afterChange);
            // The steps are undo, redo, undo, redo by the other keys, undo. The session therefore
            // ends on the original records, which the comparison with the file's first bytes
            // relies on.
            p.pressKeys(kUndoKeys);
            EXPECT_EQ(listNames(), TStrings({"Ace Booking", "Blue Door", "Blue Note",
                                             "Cellar Records", "Zed Promotions"}));
            // Undoing a change or a deletion shows the record concerned. Undoing a new entry
            // leaves no such record, so the panel shows the one that followed it in the list:
            // Cellar Records after Bongo Club.
            EXPECT_EQ(p.text(kEditName), c.shownAfterUndo);
            // The NEXT case changes a city and no name, so the list of names is the same before
            // and after. This line is what proves its undo.
            EXPECT_STREQ(findRecord("Blue Door")->city, "Salem");
            p.pressKeys(kRedoKeys);
            EXPECT_EQ(listNames(), c.afterChange);
            p.pressKeys(kUndoKeys);
            p.pressKeys(kRedoOtherKeys);
            EXPECT_EQ(listNames(), c.afterChange);
            p.pressKeys(kUndoKeys);
            // Nothing left to undo: nothing happens, without a sound.
            const size_t sounds = driver.sounds().size();
            p.pressKeys(kUndoKeys);
            EXPECT_EQ(driver.sounds().size(), sounds);
            EXPECT_EQ(listNames().size(), 5u);
            p.click(kEditCloseButton);
            EXPECT_FALSE(p.isOpen());
        }));
        // An undo is a change too: CLOSE wrote the records as they are now,
        // which are the file's as they were.
        EXPECT_EQ(fileBytes(), before);
        EXPECT_TRUE(unsavedChanges().empty());
        // The fixture is taken down by hand so that the next case starts from a new session. The
        // framework calls TearDown once more after the last pass, so it has to bear a second call
        // in a row.
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, TypedTextIsUndoneBeforeTheLastSavedChange) {
    open();
    EXPECT_TRUE(edit([&](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditCity, "Rome");
        p.click(kEditNextButton); // stored
        // NEXT stored the new city and moved on, and PREV comes back to Blue Door, so that a
        // stored change and unsaved typing meet on the same record.
        p.click(kEditPrevButton);
        p.replaceText(kEditContact, "Not stored");
        // The first undo takes back only the typing: the contact is Bob Roe again while the stored
        // Rome stays. The second undo reaches the stored change and brings back Salem.
        p.pressKeys(kUndoKeys);
        EXPECT_EQ(p.text(kEditContact), "Bob Roe");
        EXPECT_EQ(p.text(kEditCity), "Rome");
        p.pressKeys(kUndoKeys);
        EXPECT_EQ(p.text(kEditCity), "Salem");
        p.closeWindow();
    }));
}

TEST_F(TEditTest, AnEmptiedNameIsRefusedAndTheRecordKeepsIt) {
    // Each of these buttons stores the shown record before it does its own work, so each has to
    // refuse the empty name and stay where it is.
    for (const int button : {kEditNextButton, kEditPrevButton, kEditCloseButton, kEditSaveButton}) {
        SCOPED_TRACE(button);
        open();
        const std::string before = fileBytes();
        answer(IDOK);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.type(kEditName, "Blue D");
            p.replaceText(kEditName, "");
            p.click(button);
            EXPECT_TRUE(p.isOpen());
            // The refusal leaves the field empty as the user left it, while the record in the list
            // keeps its name and can still be found by it.
            EXPECT_EQ(editPanel(p).shownRecord(), findRecord("Blue Door"));
            EXPECT_EQ(p.text(kEditName), "");
            // The CLOSE button would refuse the empty name again. Closing the window gets out
            // without a second message, as the count of one below confirms.
            p.closeWindow();
        }));
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_NE(driver.messages()[0].text.find("Name"), std::string::npos);
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
        EXPECT_NE(findRecord("Blue Door"), nullptr);
        EXPECT_EQ(fileBytes(), before);
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, ADeletedRecordLeavesTheSelectionAtOnce) {
    open();
    answer(IDYES);
    EXPECT_TRUE(edit([&](TPanelView& p) {
        p.type(kEditName, "Blue N");
        // After DELETE this pointer serves for comparison only and is not followed, because the
        // record it points to has left the list.
        rec* doomed = editPanel(p).shownRecord();
        p.click(kEditDeleteButton);
        int selected = 0;
        // The selection is a chain of its own through nextSelected, so taking a record out of the
        // main list does not by itself take it out here. Of the five records, four must remain.
        for (rec* r = selectedRecordList; r; r = r->nextSelected) {
            EXPECT_NE(r, doomed);
            EXPECT_NE(findRecord(r->name), nullptr);
            ++selected;
        }
        EXPECT_EQ(selected, 4);
        p.closeWindow();
    }));
}

TEST_F(TEditTest, AFailedCloseKeepsTheRecordShownAndAddsANewEntryOnce) {
    open();
    const std::string before = fileBytes();
    answer(IDOK);
    EXPECT_TRUE(edit([&](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.click(kEditNewButton);
        p.type(kEditName, "Bongo Club");
        p.type(kEditCity, "Troy");
        // A folder without write permission lets no new file be made in it, which makes the save
        // fail while the database file stays readable.
        ASSERT_EQ(::chmod(data->path().c_str(), 0555), 0);
        const bool root = ::geteuid() == 0;
        // Permission bits do not stop root, so a run as root gives up its effective user id for
        // the click. The mode is changed before that, while the process still has the right to do
        // it.
        if (root) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        p.click(kEditCloseButton);
        // Root comes back before the mode is restored, as the other user does not own the folder.
        // This works because only the effective id was changed.
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        ASSERT_EQ(::chmod(data->path().c_str(), 0700), 0);
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(fileBytes(), before);
        // The record stored before the failed write is shown.
        EXPECT_EQ(p.text(kEditName), "Bongo Club");
        EXPECT_EQ(p.text(kEditCity), "Troy");
        // The failed CLOSE had already added the entry to the list. The panel must now stand on
        // that record and not on a blank new entry, or the second CLOSE would add Bongo Club
        // again.
        EXPECT_EQ(editPanel(p).shownRecord(), findRecord("Bongo Club"));
        p.click(kEditCloseButton);
        EXPECT_FALSE(p.isOpen());
    }));
    TStrings names;
    // The name starts after the one-digit first field and its star, at position 2. In the line of
    // Blue Door the next star is at position 11, which gives 11 - 2 = 9 characters.
    for (const std::string& line : fileLines())
        names.push_back(line.substr(2, line.find('*', 2) - 2));
    EXPECT_EQ(names, TStrings({"Ace Booking", "Blue Door", "Blue Note", "Bongo Club",
                               "Cellar Records", "Zed Promotions"}));
}

TEST_F(TEditTest, TheSameRecordChangedElsewhereGoesToMergeChanges) {
    const struct {
        const char* what;
        int button; // the choice, or CANCEL
        const char* city;
    } cases[] = {
        {"keep mine", kMergeKeepMineButton, "Our City"},
        {"keep theirs", kMergeKeepTheirsButton, "Their City"},
        {"cancel", kMergeCancelButton, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // The other program's file differs in two ways: a new city for Blue Door, which clashes
        // with the edit below, and an added record, which clashes with nothing.
        TStrings theirs = kEditRecords;
        theirs[1] = withCity(kBlueDoor, "Their City");
        theirs.push_back(recordLine(1, "Their Club", "Troy", 2, 1));
        // Written after open() has read the database, so the list in memory does not know of it
        // until CLOSE compares the two.
        data->writeDatabase(theirs);
        const std::string other = fileBytes();
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.type(kEditName, "Blue D");
            p.replaceText(kEditCity, "Our City");
            // Registered before CLOSE is clicked, because the merge panel opens and is answered
            // inside that click.
            driver.onPanel(kMergeChangesResource, [&](TPanelView& m) {
                EXPECT_EQ(m.text(kMergeOkButton), "OK");
                if (c.button != kMergeCancelButton) {
                    m.click(c.button);
                    m.pressEnter();
                } else {
                    m.click(kMergeCancelButton);
                }
            });
            p.click(kEditCloseButton);
            if (!c.city) {
                // Nothing written, nothing lost: the panel stays on the record.
                EXPECT_TRUE(p.isOpen());
                EXPECT_EQ(fileBytes(), other);
                EXPECT_EQ(p.text(kEditCity), "Our City");
                EXPECT_STREQ(findRecord("Blue Door")->city, "Our City");
                EXPECT_EQ(findRecord("Their Club"), nullptr);
                EXPECT_TRUE(databaseChangedSinceWrite());
                // The edit still counts as unsaved after CANCEL, so it can be saved by a later
                // CLOSE.
                EXPECT_EQ(unsavedChanges().size(), 1u);
                p.closeWindow();
            } else {
                EXPECT_FALSE(p.isOpen());
            }
        }));
        if (c.city) {
            // The choice settles only the contested city. Their Club comes in whichever side is
            // kept, so the expected file is theirs with one line set to the chosen city.
            TStrings expected = theirs;
            expected[1] = withCity(kBlueDoor, c.city);
            EXPECT_EQ(fileLines(), expected);
            EXPECT_NE(findRecord("Their Club"), nullptr);
            EXPECT_FALSE(databaseChangedSinceWrite());
        }
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, TheChangesOfACrashedSessionAreOfferedBackAtStart) {
    for (const int reply : {IDYES, IDNO}) {
        SCOPED_TRACE(reply == IDYES ? "yes" : "no");
        // A session that changed Blue Door and added a record, then was
        // killed: its journal is left, locked by nobody.
        data = std::make_unique<TDataDir>();
        data->writeDatabase(kEditRecords);
        data->load();
        const std::string folder = journalFolder();
        {
            TJournal crashed;
            ASSERT_EQ(crashed.open(data->file("data.tbk"), folder), 1);
            // The edits are made on copies and go to the journal alone. The file and the loaded
            // list keep Salem, as they would if the session had died before saving.
            rec before = *findRecord("Blue Door");
            rec after = before;
            COPY_FIELD(after.city, "Rome");
            rec added = before;
            COPY_FIELD(added.name, "Bongo Club");
            TRecordChange change{TChangeKind::Change, before, after};
            // An added record has no earlier state, so its before part is left empty.
            TRecordChange add{TChangeKind::Add, {}, added};
            ASSERT_EQ(crashed.append({change, add}), 1);
            const std::string path = crashed.path();
            // Closing with false leaves the journal file on disk, which the rename below needs.
            // The path is copied first, while the journal is still open.
            crashed.close(false);
            // The new name still begins with the key made from the database's path, and the
            // session started below finds the journal under it.
            ASSERT_EQ(::rename(path.c_str(), (folder + "/" + journalKey(data->file("data.tbk")) +
                                              "-4242424.journal")
                                                 .c_str()),
                      0);
        }
        const std::string before = fileBytes();
        driver.answerMessage(reply);
        // Saying no brings a second message, which tells where the journal was put, and that one
        // needs its own reply.
        if (reply == IDNO)
            driver.answerMessage(IDOK);
        EXPECT_TRUE(driver.runScript([&] {
            TDataDir* keep = data.release();
            char cwd[4096];
            // The session starts with the data folder as its working directory. The former
            // directory is kept in the fixture before chdir replaces it.
            oldCwd = getcwd(cwd, sizeof cwd) ? cwd : "";
            ASSERT_EQ(chdir(keep->path().c_str()), 0);
            data.reset(keep);
            main = std::make_unique<TMainWindow>(nullptr, kMainWindowResource);
            main->Create();
            main->Show();
        }));
        ASSERT_GE(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text,
                  "Tourbook was closed without saving 2 changes to the database.\nRecover them?");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::QuestionYesNo);
        EXPECT_EQ(driver.sounds()[0], TSound::Question);
        const std::string status = static_cast<TMainWindow&>(*main).statusLine().text();
        if (reply == IDYES) {
            EXPECT_STREQ(findRecord("Blue Door")->city, "Rome");
            EXPECT_NE(findRecord("Bongo Club"), nullptr);
            EXPECT_TRUE(databaseChangedSinceWrite());
            EXPECT_NE(status.find("2 changes recovered"), std::string::npos) << status;
            // Now in this session's journal only.
            EXPECT_EQ(filesIn(folder).size(), 1u);
            // The two recovered changes, the new city and the added record, count as unsaved edits
            // of this session. The database file stays as it was until the user saves.
            EXPECT_EQ(unsavedChanges().size(), 2u);
            EXPECT_EQ(fileBytes(), before);
            // The exit question writes them.
            driver.answerMessage(IDYES);
            EXPECT_TRUE(driver.runScript([&] { driver.view(*main).closeWindow(); }));
            EXPECT_NE(fileLines()[1].find("*Rome*"), std::string::npos);
            // Five sample records and the recovered Bongo Club make six lines.
            EXPECT_EQ(fileLines().size(), 6u);
        } else {
            EXPECT_STREQ(findRecord("Blue Door")->city, "Salem");
            EXPECT_EQ(findRecord("Bongo Club"), nullptr);
            EXPECT_FALSE(databaseChangedSinceWrite());
            ASSERT_EQ(driver.messages().size(), 2u);
            const std::string& told = driver.messages()[1].text;
            const std::vector<std::string> files = filesIn(folder);
            // The crashed session's journal, kept aside by date; this
            // session, which changed nothing, has made none.
            ASSERT_EQ(files.size(), 1u);
            const std::string& aside = files[0];
            // rfind with position 0 looks only at the start of the name, so this asks whether it
            // begins with data-2, the 2 being the first digit of the year.
            EXPECT_EQ(aside.rfind("data-2", 0), 0u) << aside;
            // The time in the name depends on when the test runs, so only its length is compared
            // with that of a sample name.
            EXPECT_EQ(aside.size(), std::string("data-20270101-101500.journal").size()) << aside;
            // The message must give the full path, so that the user can find the changes that were
            // turned down.
            EXPECT_NE(told.find(folder + "/" + aside), std::string::npos) << told;
        }
        TearDown();
        driver.clearRecords();
    }
}
