// Writing the changed records, merging another program's changes first.
#include "editor/databasesave.h"

#include "base/charset.h"
#include "base/failure.h"
#include "base/host.h"
#include "datastore/recordedit.h"
#include "editor/mergepanel.h"
#include "resources/mergeids.h"

#include <string>

namespace {

// Raised by a save that merged, or through setMergedNotice, and lowered by takeMergedNotice, so
// several merges before the next take give a single notice.
bool mergedNotice = false;

void tellFailure(const char* first, const TFailure& failure) {
    alertSound(TSound::Asterisk);
    std::string text = std::string(first) + "\n" + failure.text();
    // A message worded for the user still gets the system's reason.
    if (!failure.message.empty() && failure.error != 0 &&
        failure.message.find(failure.reason()) == std::string::npos)
        text += "\n(" + failure.reason() + ")";
    // The failure's texts are UTF-8; the box takes the Windows character set.
    messageBox(utf8ToWindows(text).c_str(), TMessageStyle::StopOk);
}

} // namespace

// On false, the changes that met no conflict are already in recordList and in applied. Unlike
// mergeChangedDatabase, nothing here puts the earlier records back.
bool replayWithChoices(TWindow* parent, const std::vector<TRecordChange>& changes,
                       std::vector<TRecordChange>& applied) {
    std::vector<TReplayConflict> conflicts;
    replayChanges(changes, applied, conflicts);
    if (conflicts.empty())
        return true;
    std::vector<bool> keepMine;
    if (ExecDialog(new TMergeChangesPanelDlg(parent, kMergeChangesResource, conflicts, keepMine)) !=
        IDOK)
        return false;
    resolveConflicts(conflicts, keepMine, applied);
    return true;
}

// A merge frees the records held before it, so after Merged a caller may go on only with *current,
// which is looked up again by its fields and may be null.
TPullResult pullDatabaseChanges(TWindow* parent, rec** current) {
    // Called only when there are conflicts. The session's own records are set aside by then, and a
    // cancel brings them back.
    auto choose = [parent](const std::vector<TReplayConflict>& conflicts,
                           std::vector<bool>& keepMine) {
        return ExecDialog(new TMergeChangesPanelDlg(parent, kMergeChangesResource, conflicts,
                                                    keepMine)) == IDOK;
    };
    TFailure failure;
    // No wait cursor: the file is read in a moment, and MERGE CHANGES may
    // come up in between.
    switch (mergeChangedDatabase(choose, current, &failure)) {
    case TMergeResult::Unchanged:
        return TPullResult::Unchanged;
    case TMergeResult::Merged:
        return TPullResult::Merged;
    case TMergeResult::Cancelled:
        return TPullResult::Cancelled;
    case TMergeResult::Failed:
        break;
    }
    tellFailure(kMergeReadFailedMessage, failure);
    return TPullResult::Failed;
}

// Gives 1 also when there was nothing to write; 0 means the changes are still unsaved.
int saveDatabaseChanges(TWindow* parent, rec** current) {
    if (!databaseChangedSinceWrite())
        return 1;
    // Merging comes before writing, or the save would overwrite what another program put in the
    // file. A cancelled or failed merge therefore writes nothing.
    const TPullResult pulled = pullDatabaseChanges(parent, current);
    if (pulled == TPullResult::Cancelled || pulled == TPullResult::Failed)
        return 0;
    TFailure failure;
    int saved;
    {
        // The block ends the wait cursor before a failure message can come up.
        TWaitCursor wait;
        saved = saveDatabase(&failure);
    }
    // Set even when the write failed, because the merged records are already in memory.
    if (pulled == TPullResult::Merged)
        mergedNotice = true;
    if (!saved) {
        tellFailure(kSaveFailedMessage, failure);
        return 0;
    }
    return 1;
}

void tellJournalTrouble() {
    // True only once after the journal becomes unavailable, so repeated calls stay silent.
    if (!takeJournalWarning())
        return;
    const TFailure& failure = journalFailureOfSession();
    std::string folder = journalFolder();
    const std::string text = "Tourbook cannot keep its journal of changes in the folder " + folder +
                             ": " + failure.reason() +
                             ".\nChanges are kept only until the database is saved.";
    alertSound(TSound::Asterisk);
    messageBox(utf8ToWindows(text).c_str(), TMessageStyle::ExclamationOk);
}

bool takeMergedNotice() {
    const bool notice = mergedNotice;
    mergedNotice = false;
    return notice;
}

void setMergedNotice() {
    mergedNotice = true;
}
