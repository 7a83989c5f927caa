// The changes this session made to recordList since the database file was
// last written: kept in the journal of edits, replayed onto the file when
// another program changed it (or onto the records of a crashed session), and
// undone and redone in the editor.
//
// Every operation here that changes recordList goes to the journal first,
// so that nothing the user typed lives only in memory.
#pragma once

#include "base/failure.h"
#include "datastore/journal.h"
#include "datastore/record.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Whether this program keeps its session's changes (the program does, from
// openSessionJournal on, whether or not the journal could be opened; the
// command-line tools do not, and their changes are only written).
bool trackingSessionChanges();
// Starts keeping the session's changes, with this process's journal of the
// database at databasePath in folder (journalFolder() by default). The file
// is made with the first change, so that a session that changes nothing
// leaves nothing behind. Returns 1, or 0 with the failure when changes kept
// from before cannot be written to it; when it cannot be made or written,
// the program goes on without it (journalUnavailable).
int openSessionJournal(const std::string& databasePath, const std::string& folder = {},
                       TFailure* failure = nullptr);
// Closes and removes the journal when the program is left in order (what
// was unsaved then was saved, or the user chose not to save it), and stops
// keeping the session's changes.
void closeSessionJournal();
// The journal, for the recovery at start and the tests.
TJournal& sessionJournal();

// Whether the journal cannot be written (it could not be opened, or an
// append failed), and the failure of that time. The program tells the user
// once and goes on without it.
bool journalUnavailable();
const TFailure& journalFailureOfSession();
// True the first time it is asked after the journal became unavailable.
bool takeJournalWarning();

// Records changes that were just made to recordList: appended to the
// journal and flushed, kept for the replay, and, unless undoing or redoing,
// one step for undo. A new step drops what could be redone.
void noteChanges(const std::vector<TRecordChange>& changes, bool undoable = true);
void noteAdded(const rec* after);
void noteChanged(const rec& before, const rec* after);
void noteDeleted(const rec& before);
// Changes that make one step for undo (a merge of several records): every
// change noted between begin and end is undone together.
void beginChangeStep();
void endChangeStep();

// The changes since the last write, in order.
const std::vector<TRecordChange>& unsavedChanges();
// Replaces them (after a merge, with what was applied to the new file),
// rewriting the journal; undo and redo are dropped.
void replaceUnsavedChanges(std::vector<TRecordChange> changes);
// The database was written: the journal is emptied, nothing is left to undo.
void sessionChangesWritten();

// The journal's size before a batch of changes, and taking the batch back
// out (an import whose write failed rolls its records back).
long long journalMark();
void dropChangesAfter(long long mark, size_t unsavedCount);

// Undo and redo in the editor. Each returns the record to show (the one
// restored, or the neighbour of a record taken out), none when there is no
// record to show; done is false when there was nothing to undo or redo.
bool canUndo();
bool canRedo();
rec* undoChange(bool& done);
rec* redoChange(bool& done);

// Deletes r from recordList and from the selection, and releases it.
void deleteRecordFromList(rec* r);

// A change of the replay that found no record to apply to: the record as
// the other program left it (none when it deleted it) and this session's
// change.
struct TReplayConflict {
    TRecordChange mine;
    rec* theirs = nullptr;
};

// Replays changes onto recordList as it is now (another program's file):
// a change applies to the first record whose stored fields are exactly the
// record as it was, a delete removes that record, an add inserts the new
// record in name order unless a record with exactly its fields is there.
// The changes applied are given in applied, those that found no record in
// conflicts. Nothing goes to the journal. recordList must be selected whole
// (as readDatabase leaves it, and selectAll): the replay keeps every
// record's nextSelected its next, and the caller sets selectedRecordList to
// recordList afterwards.
void replayChanges(const std::vector<TRecordChange>& changes, std::vector<TRecordChange>& applied,
                   std::vector<TReplayConflict>& conflicts);
// Applies this session's side of the conflicts whose keepMine is true, in
// order; the other program's record stays for the others.
void resolveConflicts(std::vector<TReplayConflict>& conflicts, const std::vector<bool>& keepMine,
                      std::vector<TRecordChange>& applied);
// Applies this session's side of a conflict (Keep mine): a change replaces
// the other program's record (or adds the record when it was deleted), a
// delete removes it. The change made is added to applied.
void applyMine(const TReplayConflict& conflict, std::vector<TRecordChange>& applied);

// Chooses, for each conflict, whether this session's side is kept (the
// user's choice in MERGE CHANGES); false cancels the merge.
using TConflictChooser =
    std::function<bool(const std::vector<TReplayConflict>& conflicts, std::vector<bool>& keepMine)>;

// What merging the database file with another program's changes gave.
enum class TMergeResult {
    Unchanged, // no other program changed the file
    Merged,    // the file was read again and this session's changes replayed
    Cancelled, // the chooser cancelled: every record is as it was
    Failed,    // the file could not be read again: every record is as it was
};

// "Pull before push": when another program changed the database file since
// it was read or written, reads it again and replays this session's
// changes onto it, the conflicts decided by choose. Until the merge is
// decided the session's records stay in memory, untouched, and come back
// as they were when it is cancelled or fails (the next save then merges
// again). After a merge the records are the file's with this session's
// changes, the selection holds them all, and the journal holds the changes
// as made to the file just read. current, when given, follows the record it
// points at (none when it is no longer there).
TMergeResult mergeChangedDatabase(const TConflictChooser& choose, rec** current = nullptr,
                                  TFailure* failure = nullptr);
