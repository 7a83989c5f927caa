// Writing the changed records, merging another program's changes first.
#include "editor/databasesave.h"

#include "base/charset.h"
#include "base/failure.h"
#include "base/host.h"
#include "datastore/database.h"
#include "datastore/recordedit.h"
#include "editor/mergepanel.h"
#include "resources/mergeids.h"

#include <memory>
#include <string>

namespace {

bool mergedNotice = false;

void tellFailure(const char* first, const TFailure& failure) {
    alertSound(TSound::Asterisk);
    std::string text = std::string(first) + "\n" + failure.text();
    // A message worded for the user still gets the system's reason.
    if (!failure.message.empty() && failure.error != 0 &&
        failure.message.find(failure.reason()) == std::string::npos)
        text += "\n(" + failure.reason() + ")";
    messageBox(text.c_str(), TMessageStyle::StopOk);
}

} // namespace

bool replayWithChoices(TWindow* parent, const std::vector<TRecordChange>& changes,
                       std::vector<TRecordChange>& applied) {
    std::vector<TReplayConflict> conflicts;
    replayChanges(changes, applied, conflicts);
    if (conflicts.empty())
        return true;
    std::vector<bool> keepMine;
    if (ExecDialog(new TMergeChangesPanelDlg(parent, kMergeChangesResource, conflicts,
                                             keepMine)) != IDOK)
        return false;
    resolveConflicts(conflicts, keepMine, applied);
    return true;
}

TPullResult pullDatabaseChanges(TWindow* parent, rec** current) {
    if (!databaseFileChangedElsewhere())
        return TPullResult::Unchanged;
    const bool hadCurrent = current && *current;
    const rec currentFields = hadCurrent ? **current : rec{};
    // The records of this session stay in memory, untouched, until the
    // merge is decided.
    std::unique_ptr<TRecordStore> mine(detachRecords());
    auto restore = [&] {
        attachRecords(mine.get());
        prepareRecordLookups();
    };
    TFailure failure;
    bool read;
    {
        TWaitCursor wait;
        // The file as it is read is what the next save compares with: a
        // change made while it is read is merged then.
        rememberDatabaseFile();
        read = readDatabase(&failure) != 0;
        prepareRecordLookups();
    }
    if (!read) {
        restore();
        markDatabaseFileUnknown();
        tellFailure(kMergeReadFailedMessage, failure);
        return TPullResult::Failed;
    }
    std::vector<TRecordChange> applied;
    if (!replayWithChoices(parent, unsavedChanges(), applied)) {
        restore();
        // The file is still the other program's: the next save merges again.
        markDatabaseFileUnknown();
        return TPullResult::Cancelled;
    }
    mine.reset();
    // From now on the journal holds the changes as made to the new file.
    replaceUnsavedChanges(std::move(applied));
    markDatabaseChanged();
    selectAll();
    prepareRecordLookups();
    if (current)
        *current = hadCurrent ? findRecordWithFields(currentFields) : nullptr;
    return TPullResult::Merged;
}

int saveDatabaseChanges(TWindow* parent, rec** current) {
    if (!databaseChangedSinceWrite())
        return 1;
    const TPullResult pulled = pullDatabaseChanges(parent, current);
    if (pulled == TPullResult::Cancelled || pulled == TPullResult::Failed)
        return 0;
    TFailure failure;
    int saved;
    {
        TWaitCursor wait;
        saved = saveDatabase(&failure);
    }
    if (pulled == TPullResult::Merged)
        mergedNotice = true;
    if (!saved) {
        tellFailure(kSaveFailedMessage, failure);
        return 0;
    }
    return 1;
}

void tellJournalTrouble() {
    if (!takeJournalWarning())
        return;
    const TFailure& failure = journalFailureOfSession();
    std::string folder = journalFolder();
    const std::string text = "Tourbook cannot keep its journal of changes in the folder " +
                             folder + ": " + failure.reason() +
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
