// The session's changes: the journal they go to, the replay onto another
// program's file, undo and redo.
#include "datastore/sessionchanges.h"

#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/recordedit.h"
#include "datastore/selectionmarker.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

struct TSession {
    bool tracking = false;
    // Where the journal goes; it is made with the first change, so that a
    // session that changes nothing leaves nothing in the state folder.
    std::string databasePath;
    std::string folder;
    TJournal journal;
    bool unavailable = false;
    bool warned = false;
    TFailure failure;
    std::vector<TRecordChange> unsaved;
    std::vector<std::vector<TRecordChange>> undo;
    std::vector<std::vector<TRecordChange>> redo;
    int openSteps = 0;
    bool stepStarted = false;
};

TSession session;

void journalFailed(const TFailure& failure) {
    if (session.unavailable)
        return;
    session.unavailable = true;
    session.failure = failure;
}

// The journal, made when the first change needs it; false when it cannot be.
bool journalReady() {
    if (!session.tracking || session.unavailable)
        return false;
    if (session.journal.isOpen())
        return true;
    TFailure f;
    if (!session.journal.open(session.databasePath, session.folder, &f)) {
        journalFailed(f);
        return false;
    }
    return true;
}

rec copyOf(const rec* r) {
    rec c = *r;
    c.next = nullptr;
    c.nextSelected = nullptr;
    return c;
}

TRecordChange inverseOf(const TRecordChange& c) {
    TRecordChange inverse;
    switch (c.kind) {
    case TChangeKind::Add:
        inverse.kind = TChangeKind::Delete;
        inverse.before = c.after;
        break;
    case TChangeKind::Change:
        inverse.kind = TChangeKind::Change;
        inverse.before = c.after;
        inverse.after = c.before;
        break;
    case TChangeKind::Delete:
        inverse.kind = TChangeKind::Add;
        inverse.after = c.before;
        break;
    }
    return inverse;
}

rec* addRecordToList(const rec& fields) {
    rec* r = allocateRecord();
    *r = fields;
    r->next = nullptr;
    r->nextSelected = nullptr;
    r->region = regionOfState(r->state);
    insertRecordInNameOrder(r);
    return r;
}

// The replay works on a list that is selected whole (as it is read) and
// keeps it so, each record's nextSelected its next, so that the selection
// need not be made again after it.
rec* addWhollySelected(const rec& fields) {
    rec* r = addRecordToList(fields);
    r->nextSelected = r->next;
    if (rec* before = previousRecord(r))
        before->nextSelected = r;
    return r;
}

void deleteWhollySelected(rec* r) {
    if (rec* before = previousRecord(r))
        before->nextSelected = r->next;
    unlinkRecord(r);
    releaseRecord(r);
}

// Applies one change to recordList where its record is found; gives the
// record to show afterwards (for a delete, the neighbour of the record
// taken out) and whether it applied.
rec* applyChange(const TRecordChange& c, bool& applied) {
    applied = false;
    if (c.kind == TChangeKind::Add) {
        applied = true;
        return addRecordToList(c.after);
    }
    rec* r = findRecordWithFields(c.before);
    if (!r)
        return nullptr;
    applied = true;
    if (c.kind == TChangeKind::Change) {
        replaceRecordFields(r, c.after);
        return r;
    }
    rec* shown = r->next ? r->next : previousRecord(r);
    deleteRecordFromList(r);
    return shown;
}

// Replays one step: its changes in order (undo gives them inverted and in
// reverse), noted as changes of the session but not as a step of their own.
rec* replayStep(const std::vector<TRecordChange>& step) {
    rec* shown = nullptr;
    std::vector<TRecordChange> done;
    for (const TRecordChange& c : step) {
        bool applied = false;
        rec* r = applyChange(c, applied);
        if (applied) {
            done.push_back(c);
            shown = r;
        }
    }
    noteChanges(done, false);
    return shown;
}

// A hash of a name as it collates: small letters a to z folded to capitals,
// so that names equal but for case meet.
uint64_t foldedHash(const char* name) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (const char* p = name; *p; ++p) {
        const char c = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 0x20) : *p;
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return h;
}

bool sameFoldedText(const char* a, const char* b) {
    return stringCompare(a, b) == 0;
}

// The records of recordList whose names the replay asks about, by the hash
// of their folded name, in list order: one walk of the list, in which a
// record whose hash is not asked about costs a test of one bit, then every
// lookup is a probe.
class TReplayIndex {
  public:
    explicit TReplayIndex(const std::vector<TRecordChange>& changes) : filter_(kFilterBits / 64) {
        for (const TRecordChange& c : changes) {
            if (c.kind != TChangeKind::Add)
                want(c.before.name);
            if (c.kind != TChangeKind::Delete)
                want(c.after.name);
        }
        if (names_.empty())
            return;
        for (rec* r = recordList; r; r = r->next) {
            const uint64_t h = foldedHash(r->name);
            if (!(filter_[(h % kFilterBits) / 64] & (uint64_t(1) << (h % 64))))
                continue;
            if (auto it = names_.find(h); it != names_.end())
                it->second.push_back(r);
        }
    }

    rec* exact(const rec& fields) const {
        const auto it = names_.find(foldedHash(fields.name));
        if (it == names_.end())
            return nullptr;
        for (rec* r : it->second) {
            if (sameStoredFields(*r, fields))
                return r;
        }
        return nullptr;
    }

    // The record the other program most likely made of fields: the same
    // name (in any case) in the same city and state, else the same name.
    rec* likely(const rec& fields) const {
        const auto it = names_.find(foldedHash(fields.name));
        if (it == names_.end())
            return nullptr;
        rec* sameName = nullptr;
        for (rec* r : it->second) {
            if (!sameFoldedText(r->name, fields.name))
                continue;
            if (r->state == fields.state && sameFoldedText(r->city, fields.city))
                return r;
            if (!sameName)
                sameName = r;
        }
        return sameName;
    }

    void add(rec* r) {
        if (auto it = names_.find(foldedHash(r->name)); it != names_.end())
            it->second.push_back(r);
    }
    void remove(rec* r) {
        if (auto it = names_.find(foldedHash(r->name)); it != names_.end())
            std::erase(it->second, r);
    }

  private:
    static constexpr uint64_t kFilterBits = 1 << 16;

    void want(const char* name) {
        const uint64_t h = foldedHash(name);
        filter_[(h % kFilterBits) / 64] |= uint64_t(1) << (h % 64);
        names_.emplace(h, std::vector<rec*>{});
    }

    std::vector<uint64_t> filter_;
    std::unordered_map<uint64_t, std::vector<rec*>> names_;
};

} // namespace

bool trackingSessionChanges() {
    return session.tracking;
}

int openSessionJournal(const std::string& databasePath, const std::string& folder,
                       TFailure* failure) {
    session.journal.close(true);
    session.tracking = true;
    session.unavailable = false;
    session.warned = false;
    session.databasePath = databasePath;
    session.folder = folder.empty() ? journalFolder() : folder;
    // Changes kept from before go to the journal at once.
    if (session.unsaved.empty())
        return 1;
    TFailure f;
    if (journalReady() && !session.journal.append(session.unsaved, &f))
        journalFailed(f);
    return session.unavailable ? fail(failure, session.failure) : 1;
}

void closeSessionJournal() {
    // Only a program that ends without leaving through here leaves its
    // journal behind, for the next start to offer back.
    session.journal.close(true);
    session.tracking = false;
    session.unsaved.clear();
    session.undo.clear();
    session.redo.clear();
}

TJournal& sessionJournal() {
    return session.journal;
}

bool journalUnavailable() {
    return session.tracking && session.unavailable;
}

const TFailure& journalFailureOfSession() {
    return session.failure;
}

bool takeJournalWarning() {
    if (!journalUnavailable() || session.warned)
        return false;
    session.warned = true;
    return true;
}

void noteChanges(const std::vector<TRecordChange>& changes, bool undoable) {
    if (!session.tracking || changes.empty())
        return;
    if (journalReady()) {
        TFailure f;
        if (!session.journal.append(changes, &f))
            journalFailed(f);
    }
    session.unsaved.insert(session.unsaved.end(), changes.begin(), changes.end());
    if (!undoable)
        return;
    if (session.openSteps > 0 && session.stepStarted) {
        session.undo.back().insert(session.undo.back().end(), changes.begin(), changes.end());
    } else {
        session.undo.push_back(changes);
        session.stepStarted = session.openSteps > 0;
    }
    session.redo.clear();
}

void noteAdded(const rec* after) {
    TRecordChange c;
    c.kind = TChangeKind::Add;
    c.after = copyOf(after);
    noteChanges({c});
}

void noteChanged(const rec& before, const rec* after) {
    TRecordChange c;
    c.kind = TChangeKind::Change;
    c.before = copyOf(&before);
    c.after = copyOf(after);
    noteChanges({c});
}

void noteDeleted(const rec& before) {
    TRecordChange c;
    c.kind = TChangeKind::Delete;
    c.before = copyOf(&before);
    noteChanges({c});
}

void beginChangeStep() {
    if (session.openSteps++ == 0)
        session.stepStarted = false;
}

void endChangeStep() {
    if (session.openSteps > 0 && --session.openSteps == 0)
        session.stepStarted = false;
}

const std::vector<TRecordChange>& unsavedChanges() {
    return session.unsaved;
}

void replaceUnsavedChanges(std::vector<TRecordChange> changes) {
    session.unsaved = std::move(changes);
    session.undo.clear();
    session.redo.clear();
    if ((session.journal.isOpen() || !session.unsaved.empty()) && journalReady()) {
        TFailure f;
        if (!session.journal.rewrite(session.unsaved, &f))
            journalFailed(f);
    }
}

void sessionChangesWritten() {
    session.unsaved.clear();
    session.undo.clear();
    session.redo.clear();
    if (session.journal.isOpen() && !session.unavailable) {
        TFailure f;
        if (!session.journal.empty(&f))
            journalFailed(f);
    }
}

long long journalMark() {
    if (!session.tracking || session.unavailable)
        return -1;
    // A journal not made yet holds nothing: cutting back leaves its header.
    return session.journal.isOpen() ? session.journal.size() : 0;
}

void dropChangesAfter(long long mark, size_t unsavedCount) {
    if (unsavedCount < session.unsaved.size())
        session.unsaved.resize(unsavedCount);
    if (mark >= 0 && session.journal.isOpen() && !session.unavailable) {
        TFailure f;
        if (!session.journal.truncate(mark, &f))
            journalFailed(f);
    }
}

bool canUndo() {
    return !session.undo.empty();
}

bool canRedo() {
    return !session.redo.empty();
}

rec* undoChange(bool& done) {
    done = false;
    if (session.undo.empty())
        return nullptr;
    std::vector<TRecordChange> step = std::move(session.undo.back());
    session.undo.pop_back();
    std::vector<TRecordChange> inverse;
    for (auto it = step.rbegin(); it != step.rend(); ++it)
        inverse.push_back(inverseOf(*it));
    rec* shown = replayStep(inverse);
    session.redo.push_back(std::move(step));
    done = true;
    return shown;
}

rec* redoChange(bool& done) {
    done = false;
    if (session.redo.empty())
        return nullptr;
    std::vector<TRecordChange> step = std::move(session.redo.back());
    session.redo.pop_back();
    rec* shown = replayStep(step);
    session.undo.push_back(std::move(step));
    done = true;
    return shown;
}

void deleteRecordFromList(rec* r) {
    // The selection must never hold a released record.
    unselectRecord(r);
    unlinkRecord(r);
    releaseRecord(r);
}

void replayChanges(const std::vector<TRecordChange>& changes, std::vector<TRecordChange>& applied,
                   std::vector<TReplayConflict>& conflicts) {
    TReplayIndex index(changes);
    for (const TRecordChange& c : changes) {
        if (c.kind == TChangeKind::Add) {
            // Another program may have added the same record already.
            if (index.exact(c.after))
                continue;
            index.add(addWhollySelected(c.after));
            applied.push_back(c);
            continue;
        }
        rec* r = index.exact(c.before);
        // The other program made the very same change.
        if (!r && c.kind == TChangeKind::Change && index.exact(c.after))
            continue;
        if (!r) {
            rec* theirs = index.likely(c.before);
            // A record that both deleted is no conflict: the two agree.
            if (c.kind == TChangeKind::Delete && !theirs)
                continue;
            conflicts.push_back({c, theirs});
            continue;
        }
        index.remove(r);
        if (c.kind == TChangeKind::Change) {
            replaceRecordFields(r, c.after);
            index.add(r);
        } else {
            // Conflicts found so far may point at it no longer.
            for (TReplayConflict& conflict : conflicts) {
                if (conflict.theirs == r)
                    conflict.theirs = nullptr;
            }
            deleteWhollySelected(r);
        }
        applied.push_back(c);
    }
}

void resolveConflicts(std::vector<TReplayConflict>& conflicts, const std::vector<bool>& keepMine,
                      std::vector<TRecordChange>& applied) {
    for (size_t i = 0; i < conflicts.size(); ++i) {
        if (i >= keepMine.size() || !keepMine[i])
            continue;
        rec* const theirs = conflicts[i].theirs;
        applyMine(conflicts[i], applied);
        // A record this side deleted is no longer there for the others.
        if (theirs && conflicts[i].mine.kind == TChangeKind::Delete) {
            for (TReplayConflict& other : conflicts) {
                if (other.theirs == theirs)
                    other.theirs = nullptr;
            }
        }
    }
}

void applyMine(const TReplayConflict& conflict, std::vector<TRecordChange>& applied) {
    const TRecordChange& mine = conflict.mine;
    TRecordChange done;
    if (mine.kind == TChangeKind::Change) {
        if (conflict.theirs) {
            done.kind = TChangeKind::Change;
            done.before = copyOf(conflict.theirs);
            done.after = mine.after;
            replaceRecordFields(conflict.theirs, mine.after);
        } else {
            done.kind = TChangeKind::Add;
            done.after = mine.after;
            addWhollySelected(mine.after);
        }
        applied.push_back(done);
        return;
    }
    if (mine.kind == TChangeKind::Delete && conflict.theirs) {
        done.kind = TChangeKind::Delete;
        done.before = copyOf(conflict.theirs);
        deleteWhollySelected(conflict.theirs);
        applied.push_back(done);
    }
}

TMergeResult mergeChangedDatabase(const TConflictChooser& choose, rec** current,
                                  TFailure* failure) {
    if (!takeChangedDatabaseFile())
        return TMergeResult::Unchanged;
    const bool hadCurrent = current && *current;
    const rec currentFields = hadCurrent ? **current : rec{};
    std::unique_ptr<TRecordStore> mine(detachRecords());
    auto restore = [&] {
        attachRecords(mine.get());
        prepareRecordLookups();
        // The file is still the other program's: the next save merges again.
        markDatabaseFileUnknown();
    };
    if (!readDatabase(failure)) {
        restore();
        return TMergeResult::Failed;
    }
    prepareRecordLookups();
    std::vector<TRecordChange> applied;
    std::vector<TReplayConflict> conflicts;
    replayChanges(session.unsaved, applied, conflicts);
    if (!conflicts.empty()) {
        std::vector<bool> keepMine;
        if (!choose || !choose(conflicts, keepMine)) {
            restore();
            return TMergeResult::Cancelled;
        }
        resolveConflicts(conflicts, keepMine, applied);
    }
    mine.reset();
    replaceUnsavedChanges(std::move(applied));
    markDatabaseChanged();
    // The replay kept the lookups and the selection of every record in
    // step with the list.
    selectedRecordList = recordList;
    clearSelectionMarks();
    if (current)
        *current = hadCurrent ? findRecordWithFields(currentFields) : nullptr;
    return TMergeResult::Merged;
}
