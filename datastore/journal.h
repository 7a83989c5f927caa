// The journal of edits: every change the program makes to recordList is
// appended to a file in the user's state folder and flushed to disk before
// the panel goes on, so that a crash, a kill or a power cut loses nothing
// that was typed. A successful write of the database empties it.
//
// One journal per running program and database, named after the database
// file's absolute path and the process, locked (flock) while the program
// runs: a journal of this database that no process holds was left by a
// session that ended without writing its changes.
//
// The file: a header line naming the database, then one entry per change:
//   <kind> <checksum> <before length> <after length> <before><after>\n
// kind is A (add), C (change) or D (delete); before and after are the
// record's line as the database file holds it (scrambled), empty where the
// kind has none; the checksum (CRC-32, 8 hex digits) covers the kind, the
// lengths and both lines, so that a torn last entry is recognised and
// dropped with everything after it.
#pragma once

#include "base/failure.h"
#include "datastore/record.h"

#include <string>
#include <vector>

enum class TChangeKind : char { Add = 'A', Change = 'C', Delete = 'D' };

// One change of recordList: the record as it was (not for an add) and as it
// now is (not for a delete). Only the stored fields count; the links and the
// region of the copies mean nothing.
struct TRecordChange {
    TChangeKind kind = TChangeKind::Add;
    rec before{};
    rec after{};
};

// The folder of the journals: $XDG_STATE_HOME/tourbook, or
// ~/.local/state/tourbook.
std::string journalFolder();

// The part of a journal's name that stands for the database: the stem of
// the file name and a hash of its absolute path ("data-0123456789abcdef").
std::string journalKey(const std::string& databasePath);

class TJournal {
  public:
    TJournal() = default;
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // Creates (or takes over) this process's journal of the database in
    // folder, locks it and leaves it empty. Returns 1, or 0 with the
    // failure (the folder and the system's reason).
    int open(const std::string& databasePath, const std::string& folder,
             TFailure* failure = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Appends the changes and flushes them to disk. Returns 1, or 0 with
    // the failure; a failed append leaves the entries before it.
    int append(const std::vector<TRecordChange>& changes, TFailure* failure = nullptr);
    // Leaves the journal with just its header (after a successful write of
    // the database, or before it is written anew).
    int empty(TFailure* failure = nullptr);
    // Replaces every entry with changes.
    int rewrite(const std::vector<TRecordChange>& changes, TFailure* failure = nullptr);
    // The size of the file, and cutting it back to such a size: an import
    // that rolls back takes its entries back out.
    long long size() const;
    int truncate(long long size, TFailure* failure = nullptr);

    // Unlocks and removes the file (an empty journal at the end of a run).
    void close(bool remove);

  private:
    std::string path_;
    std::string header_;
    int fd_ = -1;
};

// The entry text of one change (without nothing else), as append writes it.
std::string journalEntry(const TRecordChange& change);

// Reads the entries of a journal file: every whole entry up to the first
// torn or damaged one. Returns 1, or 0 with the failure when the file
// cannot be read or is not a journal (its header is wrong). The database the
// journal belongs to is given in database when asked for.
int readJournal(const std::string& path, std::vector<TRecordChange>& changes,
                TFailure* failure = nullptr, std::string* database = nullptr);

// A journal that an earlier session of this database left: its path and
// its entries. The file stays locked by the object holding it, so that two
// programs starting at once do not both recover it.
struct TOrphanJournal {
    std::string path;
    std::vector<TRecordChange> changes;
    int fd = -1;
};

// The journals of the database in folder that no running process holds,
// oldest first, each locked for the caller; empty ones are removed at once.
std::vector<TOrphanJournal> findOrphanJournals(const std::string& databasePath,
                                               const std::string& folder);
// Releases the locks of the orphans (without touching the files).
void releaseOrphans(std::vector<TOrphanJournal>& orphans);
// Renames a journal aside with the date and time ("data-20270101-101500.journal"
// in the same folder); gives the new path, or empty with the failure.
std::string keepJournalAside(const std::string& path, const std::string& databasePath,
                             TFailure* failure = nullptr);
