// The journal of edits: entries read back as written, a torn last entry
// dropped, the lock that tells a running program's journal from a crashed
// one's, the replay of a session's changes onto another program's file, and
// undo and redo.
#include "datastore/database.h"
#include "datastore/journal.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/sessionchanges.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Business type 1 and music types 1 are the values SetUp writes for its records, so named("Ace")
// equals the loaded Ace in its fields. The replay cases and findRecordWithFields() rely on that
// match; other values here would turn plain changes into conflicts.
rec named(const char* name, const char* city = "Oslo", int16_t state = 1) {
    rec r{};
    initRecord(&r);
    COPY_FIELD(r.name, name);
    COPY_FIELD(r.city, city);
    r.state = state;
    r.businessType = 1;
    r.musicTypes = 1;
    return r;
}

// The kind tells which side of a change counts: an add fills only the record after, a delete only
// the record before, a change both.
TRecordChange added(const rec& r) {
    TRecordChange c;
    c.kind = TChangeKind::Add;
    c.after = r;
    return c;
}

TRecordChange changed(const rec& before, const rec& after) {
    TRecordChange c;
    c.kind = TChangeKind::Change;
    c.before = before;
    c.after = after;
    return c;
}

TRecordChange deleted(const rec& before) {
    TRecordChange c;
    c.kind = TChangeKind::Delete;
    c.before = before;
    return c;
}

// Follows next and not nextSelected, so it shows the whole list whatever is selected. The state is
// left out of the text: two records that differ only in state look alike here.
std::vector<std::string> lines() {
    std::vector<std::string> v;
    for (rec* r = recordList; r; r = r->next)
        v.push_back(std::string(r->name) + "/" + r->city);
    return v;
}

// Read in binary, so that positions in the text are byte positions in the file. A file that cannot
// be opened gives the same empty text as an empty one.
std::string fileText(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Replaces what the file held, so one path can serve for many damaged copies. A failed ASSERT
// leaves only this function, not the test that called it.
void writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A folder that does not exist gives an empty list, just as one without journals does. Sorted
// because readdir() promises no order.
std::vector<std::string> journalFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (std::strstr(e->d_name, ".journal"))
                names.push_back(e->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class TJournalTest : public ::testing::Test {
  protected:
    // The three records are already in name order, so the expected lists below show where an
    // insertion went.
    void SetUp() override {
        data.writeDatabase({recordLine(1, "Ace", "Oslo", 1, 1), recordLine(1, "Blue", "Oslo", 1, 1),
                            recordLine(1, "Cello", "Oslo", 1, 1)});
        data.load();
        folder = data.file("state");
        database = data.file("data.tbk");
    }
    // The session journal outlives a single test. TearDown also runs after a failed ASSERT, and
    // before the data folder is destroyed, so the next test does not start with this one's journal
    // open.
    void TearDown() override { closeSessionJournal(); }

    TDataDir data;
    std::string folder;
    std::string database;
};

} // namespace

TEST_F(TJournalTest, EntriesReadBackAsWrittenAndATornLastEntryIsDropped) {
    TJournal journal;
    ASSERT_EQ(journal.open(database, folder), 1);
    // Chosen for what a line format could lose: bytes above 0x7F, the field separator itself, a
    // negative state and, just below, music types with the top bit set, which makes the 32-bit
    // value negative.
    rec odd = named("Caf\xe9 *Static*", "Z\xfcrich", -1);
    odd.musicTypes = static_cast<int32_t>(0x80000001u);
    const std::vector<TRecordChange> written = {
        added(odd), changed(named("Ace"), named("Ace", "Rome")), deleted(named("Blue"))};
    ASSERT_EQ(journal.append(written), 1);
    std::vector<TRecordChange> read;
    std::string of;
    ASSERT_EQ(readJournal(journal.path(), read, nullptr, &of), 1);
    ASSERT_EQ(read.size(), 3u);
    char resolved[4096];
    // The journal names its database by the resolved path, so the expected text has to go through
    // realpath() too, in case the data folder is reached through a symbolic link.
    ASSERT_NE(::realpath(database.c_str(), resolved), nullptr);
    EXPECT_EQ(of, resolved);
    EXPECT_EQ(read[0].kind, TChangeKind::Add);
    // The file cannot hold "*": the line form stores blanks, as the database does.
    EXPECT_STREQ(read[0].after.name, "Caf\xe9  Static ");
    EXPECT_STREQ(read[0].after.city, "Z\xfcrich");
    EXPECT_EQ(read[0].after.state, -1);
    EXPECT_EQ(read[0].after.musicTypes, static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(read[1].kind, TChangeKind::Change);
    EXPECT_STREQ(read[1].before.city, "Oslo");
    EXPECT_STREQ(read[1].after.city, "Rome");
    EXPECT_EQ(read[2].kind, TChangeKind::Delete);
    EXPECT_STREQ(read[2].before.name, "Blue");

    // Cut at every byte of the last entry, and with one byte of it changed:
    // the two entries before it are still read.
    const std::string whole = fileText(journal.path());
    // The delete was appended last, so taking the length of its entry from the size of the file
    // gives the byte where it starts.
    const size_t lastStart = whole.size() - journalEntry(written[2]).size();
    const std::string copy = data.file("copy.journal");
    // The first cut, at lastStart, leaves exactly two entries; the last one lacks a single byte.
    // The uncut file is left out, as it would give three.
    for (size_t cut = lastStart; cut < whole.size(); ++cut) {
        writeText(copy, whole.substr(0, cut));
        // A torn end is still a success, with the entries before it. The same vector is passed
        // again and again: the count stays at 2 because reading replaces its contents.
        ASSERT_EQ(readJournal(copy, read), 1);
        EXPECT_EQ(read.size(), 2u) << "cut at " << cut;
    }
    for (size_t at = lastStart; at < whole.size(); ++at) {
        std::string damaged = whole;
        // Flipping one bit guarantees that the byte differs from what it was. For a letter it only
        // changes the case, 'A' (0x41) to 'a' (0x61), and even that has to be noticed.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        writeText(copy, damaged);
        ASSERT_EQ(readJournal(copy, read), 1);
        EXPECT_EQ(read.size(), 2u) << "byte " << at << " changed";
    }
    // A file that is not a journal is refused.
    writeText(copy, "not a journal\n");
    // Unlike a torn entry, a wrong header makes the whole read fail.
    EXPECT_EQ(readJournal(copy, read), 0);

    // Emptied: the header alone.
    ASSERT_EQ(journal.empty(), 1);
    ASSERT_EQ(readJournal(journal.path(), read), 1);
    EXPECT_TRUE(read.empty());
}

TEST_F(TJournalTest, OnlyJournalsNoProgramHoldsAreOrphans) {
    // The XDG variable has to be unset again before the second check, since the folder under HOME
    // is used only without it.
    setenv("XDG_STATE_HOME", data.file("xdg").c_str(), 1);
    EXPECT_EQ(journalFolder(), data.file("xdg") + "/tourbook");
    unsetenv("XDG_STATE_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", data.path().c_str(), 1);
    EXPECT_EQ(journalFolder(), data.path() + "/.local/state/tourbook");
    setenv("HOME", home.c_str(), 1);

    // This process's journal is locked: no orphan.
    TJournal mine;
    ASSERT_EQ(mine.open(database, folder), 1);
    // The journal needs an entry: one without changes is not offered either, and then the empty
    // result would not show that the lock is what keeps it out.
    ASSERT_EQ(mine.append({added(named("Mine"))}), 1);
    EXPECT_TRUE(findOrphanJournals(database, folder).empty());

    // A crashed session's journal (another process, not locked), one that
    // is empty, and one of another database.
    const std::string key = journalKey(database);
    // The name is the database's key and a made-up process number. The text is copied from the
    // live journal, so its header names the right database, and no one holds a lock on the copy.
    const std::string crashed = folder + "/" + key + "-999999.journal";
    const std::string body = fileText(mine.path());
    writeText(crashed, body);
    // The text up to and including the first line break is the header alone, a journal without
    // entries.
    writeText(folder + "/" + key + "-999998.journal", body.substr(0, body.find('\n') + 1));
    TDataDir other;
    TJournal theirs;
    // The same file name, data.tbk, in another folder: the name alone must not be enough to make a
    // journal this database's.
    ASSERT_EQ(theirs.open(other.file("data.tbk"), folder), 1);
    ASSERT_EQ(theirs.append({added(named("Other"))}), 1);
    theirs.close(false);

    std::vector<TOrphanJournal> orphans = findOrphanJournals(database, folder);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].path, crashed);
    ASSERT_EQ(orphans[0].changes.size(), 1u);
    EXPECT_STREQ(orphans[0].changes[0].after.name, "Mine");
    // The empty one is gone; while the orphan is held, nobody else takes it.
    EXPECT_FALSE(::access((folder + "/" + key + "-999998.journal").c_str(), F_OK) == 0);
    EXPECT_TRUE(findOrphanJournals(database, folder).empty());
    // Gives up the hold on the crashed journal that the search took; the hold is why the second
    // search above came back empty.
    releaseOrphans(orphans);

    // Kept aside with the date and time; never offered again.
    const std::string aside = keepJournalAside(crashed, database);
    ASSERT_FALSE(aside.empty());
    const std::string name = aside.substr(aside.rfind('/') + 1);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the database's own, "data".
    EXPECT_EQ(name.rfind("data-", 0), 0u) << name;
    // The date and time differ from run to run, so only the length is compared: 28 characters with
    // eight digits for the day and six for the time.
    EXPECT_EQ(name.size(), std::string("data-20270101-101500.journal").size()) << name;
    EXPECT_EQ(fileText(aside), body);
    EXPECT_TRUE(findOrphanJournals(database, folder).empty());
    // A second one in the same second does not replace the first.
    writeText(crashed, body);
    const std::string second = keepJournalAside(crashed, database);
    EXPECT_NE(second, aside);
    EXPECT_EQ(fileText(aside), body);
}

TEST_F(TJournalTest, ChangesReplayOntoAnotherProgramsFile) {
    const rec ace = named("Ace");
    const rec blue = named("Blue");
    // A change or delete looks for its record exactly as it was before. If that is not there, the
    // outcome depends on what is: with Ace/Paris wanted and Ace/Oslo found, a change to Rome is a
    // conflict, but a change to Oslo is already done. Deleting Cello/Paris meets Cello/Oslo and is
    // a conflict, while for Gone no record of the name exists and nothing is left to do.
    const struct {
        const char* what;
        std::vector<TRecordChange> changes;
        std::vector<std::string> expected;
        size_t conflicts;
    } cases[] = {
        {"a change applies to the record as it was",
         {changed(blue, named("Blue", "Rome"))},
         {"Ace/Oslo", "Blue/Rome", "Cello/Oslo"},
         0},
        {"a delete removes it", {deleted(blue)}, {"Ace/Oslo", "Cello/Oslo"}, 0},
        {"an add goes in name order",
         {added(named("Bravo"))},
         {"Ace/Oslo", "Blue/Oslo", "Bravo/Oslo", "Cello/Oslo"},
         0},
        {"an add already there is not added twice",
         {added(named("Ace"))},
         {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"},
         0},
        {"a change of an added record follows it",
         {added(named("Bravo")), changed(named("Bravo"), named("Bravo", "Rome"))},
         {"Ace/Oslo", "Blue/Oslo", "Bravo/Rome", "Cello/Oslo"},
         0},
        {"a change of a record changed elsewhere is a conflict",
         {changed(named("Ace", "Paris"), named("Ace", "Rome"))},
         {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"},
         1},
        {"a delete of a record changed elsewhere is a conflict",
         {deleted(named("Cello", "Paris"))},
         {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"},
         1},
        {"the same change made elsewhere is no conflict",
         {changed(named("Ace", "Paris"), ace)},
         {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"},
         0},
        {"a record deleted on both sides is no conflict",
         {deleted(named("Gone"))},
         {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replay works on the list in memory, so reading the file again gives each case the three
        // records of SetUp. The lookups are prepared after that, for the list just read.
        ASSERT_EQ(readDatabase(), 1);
        prepareRecordLookups();
        std::vector<TRecordChange> applied;
        std::vector<TReplayConflict> conflicts;
        replayChanges(c.changes, applied, conflicts);
        EXPECT_EQ(lines(), c.expected);
        // The list read is selected whole, and stays so.
        for (rec* r = recordList; r; r = r->next)
            EXPECT_EQ(r->nextSelected, r->next) << r->name;
        EXPECT_EQ(conflicts.size(), c.conflicts);
        // Not an equality, because a change that is found already made need not be in either list.
        EXPECT_EQ(applied.size() + conflicts.size() <= c.changes.size(), true);
    }

    // Keep mine and keep theirs: the conflict's record as elsewhere is the
    // one of the same name, city and state.
    for (const bool mine : {true, false}) {
        SCOPED_TRACE(mine ? "keep mine" : "keep theirs");
        ASSERT_EQ(readDatabase(), 1);
        prepareRecordLookups();
        std::vector<TRecordChange> applied;
        std::vector<TReplayConflict> conflicts;
        // Another city, another state: the record of the same name stands
        // for each.
        replayChanges({changed(named("Ace", "Paris"), named("Ace", "Rome")),
                       deleted(named("Cello", "Oslo", 2))},
                      applied, conflicts);
        ASSERT_EQ(conflicts.size(), 2u);
        // Looked at before resolveConflicts(), since theirs points to a record and keeping mine
        // deletes Cello. City and state are passed over in this match: Ace/Paris finds Ace/Oslo,
        // and Cello in state 2 finds Cello in state 1.
        ASSERT_NE(conflicts[0].theirs, nullptr);
        EXPECT_STREQ(conflicts[0].theirs->city, "Oslo");
        ASSERT_NE(conflicts[1].theirs, nullptr);
        EXPECT_STREQ(conflicts[1].theirs->name, "Cello");
        // One answer for each conflict, in the order of the conflicts.
        std::vector<bool> keep = {mine, mine};
        resolveConflicts(conflicts, keep, applied);
        for (rec* r = recordList; r; r = r->next)
            EXPECT_EQ(r->nextSelected, r->next) << r->name;
        // Keeping mine carries out both changes, so Ace moves to Rome, Cello goes and two changes
        // are applied. Keeping theirs leaves the list as read and applies none.
        const std::vector<std::string> expected =
            mine ? std::vector<std::string>{"Ace/Rome", "Blue/Oslo"}
                 : std::vector<std::string>{"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"};
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(applied.size(), mine ? 2u : 0u);
    }
}

TEST_F(TJournalTest, UndoAndRedoStepThroughTheSessionsChanges) {
    ASSERT_EQ(openSessionJournal(database, folder), 1);
    // Opening makes no file; the journal appears with the first change.
    EXPECT_TRUE(journalFiles(folder).empty());
    prepareRecordLookups();
    // Finds the record by its full fields with the city Oslo, so it works only for one not yet
    // moved. The old fields are copied first because replaceRecordFields() changes the record in
    // place, and noteChanged() needs both states.
    auto change = [](const char* name, const char* city) {
        rec* r = findRecordWithFields(named(name));
        EXPECT_NE(r, nullptr);
        const rec before = *r;
        rec after = *r;
        COPY_FIELD(after.city, city);
        replaceRecordFields(r, after);
        noteChanged(before, r);
    };
    change("Blue", "Rome");
    rec* bravo = allocateRecord();
    *bravo = named("Bravo");
    // Filled before it is inserted: the assignment above overwrites the whole record, links
    // included, and would cut the list if it came later.
    insertRecordInNameOrder(bravo);
    noteAdded(bravo);
    rec* ace = findRecordWithFields(named("Ace"));
    // The copy is taken while the record is still in the list, as noteDeleted() needs its fields
    // after the deletion.
    const rec aceBefore = *ace;
    deleteRecordFromList(ace);
    noteDeleted(aceBefore);
    ASSERT_EQ(lines(), (std::vector<std::string>{"Blue/Rome", "Bravo/Oslo", "Cello/Oslo"}));

    // The history is Blue to Rome, Bravo added, Ace deleted. The record returned is the one to
    // show: the one restored or changed, or, when the step removes a record, the one that follows
    // it. So undoing the add of Bravo shows Cello, and redoing the delete of Ace shows Blue.
    const struct {
        bool undo;
        std::vector<std::string> expected;
        const char* shown;
    } steps[] = {
        {true, {"Ace/Oslo", "Blue/Rome", "Bravo/Oslo", "Cello/Oslo"}, "Ace"},
        {true, {"Ace/Oslo", "Blue/Rome", "Cello/Oslo"}, "Cello"},
        {false, {"Ace/Oslo", "Blue/Rome", "Bravo/Oslo", "Cello/Oslo"}, "Bravo"},
        {true, {"Ace/Oslo", "Blue/Rome", "Cello/Oslo"}, "Cello"},
        {true, {"Ace/Oslo", "Blue/Oslo", "Cello/Oslo"}, "Blue"},
        {false, {"Ace/Oslo", "Blue/Rome", "Cello/Oslo"}, "Blue"},
        {false, {"Ace/Oslo", "Blue/Rome", "Bravo/Oslo", "Cello/Oslo"}, "Bravo"},
        {false, {"Blue/Rome", "Bravo/Oslo", "Cello/Oslo"}, "Blue"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        bool done = false;
        rec* shown = steps[i].undo ? undoChange(done) : redoChange(done);
        EXPECT_TRUE(done);
        EXPECT_EQ(lines(), steps[i].expected);
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->name, steps[i].shown);
    }
    // Set to true beforehand, so that the false below must come from redoChange(). The last step
    // redid the delete of Ace, which leaves nothing to redo.
    bool done = true;
    EXPECT_EQ(redoChange(done), nullptr);
    EXPECT_FALSE(done);
    // Every undo and redo went to the journal: replayed onto the file as
    // loaded, they give the same records.
    std::vector<TRecordChange> journal;
    ASSERT_EQ(readJournal(sessionJournal().path(), journal), 1);
    // Undo and redo append entries of their own and take none back: 3 changes and 8 steps make 11.
    EXPECT_EQ(journal.size(), 3u + std::size(steps));
    // Kept before the next line, which replaces the list with the file; nothing has been saved
    // yet, so the file still holds the three records of SetUp.
    const std::vector<std::string> now = lines();
    ASSERT_EQ(readDatabase(), 1);
    std::vector<TRecordChange> applied;
    std::vector<TReplayConflict> conflicts;
    replayChanges(journal, applied, conflicts);
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(lines(), now);

    // A new change drops what could be redone; a write leaves nothing to undo.
    undoChange(done);
    change("Cello", "Bern");
    redoChange(done);
    EXPECT_FALSE(done);
    // Once the changes are in the database file the journal has no more use for them, so saving
    // also empties it down to its header.
    ASSERT_EQ(saveDatabase(), 1);
    EXPECT_FALSE(canUndo());
    ASSERT_EQ(readJournal(sessionJournal().path(), journal), 1);
    EXPECT_TRUE(journal.empty());
    // Left in order, the journal goes.
    const std::string path = sessionJournal().path();
    closeSessionJournal();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(journalFiles(folder).empty());
}

TEST_F(TJournalTest, AJournalThatCannotBeWrittenIsToldOnceAndEditingGoesOn) {
    // A file where the folder should be.
    writeText(data.file("blocked"), "");
    // "blocked" is a plain file, so no folder can be made below it. Opening succeeds all the same,
    // because the folder is not needed until a change is written.
    ASSERT_EQ(openSessionJournal(database, data.file("blocked") + "/sub"), 1);
    // Nothing is made before the first change.
    EXPECT_FALSE(journalUnavailable());
    rec* r = allocateRecord();
    *r = named("Bravo");
    insertRecordInNameOrder(r);
    noteAdded(r);
    EXPECT_TRUE(journalUnavailable());
    // The message has to name the path, so that the user can tell which folder is at fault.
    EXPECT_NE(journalFailureOfSession().describe().find("blocked"), std::string::npos);
    // Taking the warning clears it, so the second call gives false and the user is told once.
    EXPECT_TRUE(takeJournalWarning());
    EXPECT_FALSE(takeJournalWarning());
    // The change is kept in memory apart from the journal, so it still counts as unsaved and can
    // be undone.
    EXPECT_EQ(unsavedChanges().size(), 1u);
    EXPECT_TRUE(canUndo());
    // Only notes a second change, to meet the failing journal again; the record stays in the list.
    // The warning must not come back.
    noteDeleted(*r);
    EXPECT_FALSE(takeJournalWarning());
}
