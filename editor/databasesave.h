// Writing the records changed in this run to the database file, as CLOSE in
// the editor, the import and leaving the program do it: when another
// program changed the file since it was read or written, the file is read
// again and this session's changes are replayed onto it ("pull before
// push"), the conflicts decided by the user in MERGE CHANGES; then the wait
// cursor while it is written, and an error box with the file's name and the
// system's reason when it cannot be.
#pragma once

#include "datastore/record.h"
#include "datastore/sessionchanges.h"

#include <vector>

class TWindow;

// What reading the file again gave.
enum class TPullResult {
    Unchanged, // no other program changed the file
    Merged,    // the file was read again and this session's changes replayed
    Cancelled, // the user cancelled MERGE CHANGES: nothing changed
    Failed,    // the file could not be read again (told): nothing changed
};

// Replays changes onto recordList as it is; conflicts go to MERGE CHANGES
// (a panel over parent). Gives the changes as applied; false when the user
// cancelled (recordList is then partly replayed: the caller restores it).
bool replayWithChoices(TWindow* parent, const std::vector<TRecordChange>& changes,
                       std::vector<TRecordChange>& applied);

// Reads the file again when another program changed it and replays this
// session's changes onto it. current, when given, follows the record it
// points at into the merged records (none when it is no longer there).
TPullResult pullDatabaseChanges(TWindow* parent = nullptr, rec** current = nullptr);

// Returns 1 when nothing was left unsaved or the records were written, 0
// when they were not (the user cancelled the merge, or a read or the write
// failed); the records stay in memory and the mark stays set then.
int saveDatabaseChanges(TWindow* parent = nullptr, rec** current = nullptr);

// True once after a save or an import that merged another program's
// changes: the status line says so, and the selection holds every record.
bool takeMergedNotice();
void setMergedNotice();

// Tells the user, once, that the journal of edits cannot be kept (naming
// its folder and the reason); the program goes on without it.
void tellJournalTrouble();

// Asked when the program is left while records changed in this run are not
// yet in the file.
inline constexpr const char* kSaveChangesQuestion = "Save changes to the database?";
// The first line of the box shown when the file cannot be written.
inline constexpr const char* kSaveFailedMessage = "Could not save the database.";
// The first line of the box shown when the changed file cannot be read again.
inline constexpr const char* kMergeReadFailedMessage =
    "Could not read the database file that another program changed.";
// The status line after a merge.
inline constexpr const char* kMergedStatus = "Merged with the changes made elsewhere";
