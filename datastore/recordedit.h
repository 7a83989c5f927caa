// What the database editor does to recordList, without windows: the
// insertion in name order (by the collation of recordlist.h), unlinking a
// record, the lookup by name prefix, the fields of an entry as typed with
// their checks and their storing cut to the record's widths, and the
// program-wide mark of records changed since the database file was last
// written, with the identity of that file.
#pragma once

#include "base/failure.h"
#include "datastore/record.h"
#include "datastore/recordlist.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Links r into recordList before the first record that does not sort before
// it (so before the records whose names compare equal), or at the end.
void insertRecordInNameOrder(rec* r);

// Unlinks r from recordList and returns its predecessor (none when r was
// the head). The record is not released.
rec* unlinkRecord(rec* r);

// The record whose successor is r in recordList, none for the head.
rec* previousRecord(const rec* r);

// The first record of recordList, in list order, whose name begins with the
// length characters of prefix (exact and case-sensitive); none when no name
// does.
rec* findRecordByNamePrefix(const char* prefix, size_t length);

// Keeps the lookups above fast on large databases. The editor calls it when
// it opens; every change made through this module keeps it in step.
void prepareRecordLookups();

// The text fields of an entry, in the order the editor shows them.
enum TEntryField {
    kEntryName,
    kEntryAddress1,
    kEntryAddress2,
    kEntryCity,
    kEntryState,
    kEntryZip,
    kEntryPhoneArea,
    kEntryPhonePrefix,
    kEntryPhoneNumber,
    kEntryFaxArea,
    kEntryFaxPrefix,
    kEntryFaxNumber,
    kEntryContact,
    kEntryFieldCount
};

// How many characters of a field are stored (the state is stored by its
// abbreviation and has no width of its own: 0).
int entryFieldWidth(TEntryField field);
// The field's name for the user ("Name", "Address", "Phone", ...).
const char* entryFieldName(TEntryField field);

// An entry as typed into the editor: texts in the Windows character set, not
// yet cut to their widths.
struct TRecordEntry {
    std::array<std::string, kEntryFieldCount> text;
    std::string businessType;
    int32_t musicTypes = 0;
};

// Whether the entry differs from the record: the texts exactly and
// case-sensitively, the business type and state by the index their names
// look up, the music types in all 32 bits.
bool entryDiffersFromRecord(const TRecordEntry& entry, const rec* r);

// The outcome of checking an entry before it is stored.
enum class TEntryCheck { Ok, InvalidBusinessType, InvalidState, NoMusicTypes };

// A new record is checked for business type, music types and state in that
// order; a change of a shown record for business type, state and music
// types. The first failing check is the result.
TEntryCheck checkNewEntry(const TRecordEntry& entry);
TEntryCheck checkChangedEntry(const TRecordEntry& entry);
// The message of a failed check; adding and changing word the music types
// message differently.
const char* entryCheckMessage(TEntryCheck check, bool adding);

// Stores the entry into r: texts cut to their widths, business type and
// state looked up, the region derived from the state, the music types.
// Leaves the links as they are.
void storeEntry(const TRecordEntry& entry, rec* r);
// Stores the entry into a record of recordList, which keeps its place in the
// list even when its name changes.
void changeRecord(const TRecordEntry& entry, rec* r);

// Gives a record of recordList the stored fields of fields (its links stay,
// its region follows its state); it keeps its place in the list.
void replaceRecordFields(rec* r, const rec& fields);
// Whether two records hold the same stored fields (texts exactly, the
// numbers in all their bits); links and regions are not compared.
bool sameStoredFields(const rec& a, const rec& b);
// The first record of recordList, in list order, whose stored fields are
// exactly those of fields; none when no record has them.
rec* findRecordWithFields(const rec& fields);
// Takes r out of the chain of selected records (it stays in recordList).
void unselectRecord(const rec* r);

// Characters that a field of the database file cannot hold: the separator
// "*", control characters (tab, line breaks and the like) and characters
// outside the Windows character set. text is UTF-8, as the user typed it;
// only its first maxChars characters are looked at (the part that is
// stored). Returns the position of the first such character, or -1.
long firstUnstorableCharacter(const std::string& utf8, size_t maxChars);
// The message of the refusal, naming the field.
std::string unstorableCharacterMessage(TEntryField field);
// The message of the refusal to empty the name of a record that has one.
std::string emptyNameMessage();

// The mark of records added, changed or deleted since the database file was
// last written successfully (or loaded).
void markDatabaseChanged();
bool databaseChangedSinceWrite();
void clearDatabaseChanged();

// The identity of the database file as this program last saw it: size,
// modification time and a hash of its bytes. Taken after loading and after
// each successful write.
void rememberDatabaseFile();
// Remembers a file that matches no file on disk: the next save treats the
// file as changed elsewhere (a merge that the user cancelled).
void markDatabaseFileUnknown();
// Forgets the identity (no file seen yet).
void forgetDatabaseFile();
// True when a file identity has been taken.
bool databaseFileRemembered();
// True when the file on disk is no longer the one loaded or last written:
// another program wrote, replaced or removed it.
bool databaseFileChangedElsewhere();

// As databaseFileChangedElsewhere, and when the file changed, its identity
// as seen now becomes the one remembered: a merge that reads the file next
// compares the next save with it, and a change made while it is read is
// merged then.
bool takeChangedDatabaseFile();

// Writes recordList through writeDatabase; on success clears the mark and
// takes the new file's identity. Returns 1, or 0 with the writer's failure.
int saveDatabase(TFailure* failure = nullptr);
