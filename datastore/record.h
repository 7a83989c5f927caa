// The business record and the two chains threaded through all records:
// recordList (every record, file order) and selectedRecordList (the records
// the current search still selects).
#pragma once

#include <cstddef>
#include <cstdint>

struct rec {
    char name[50];
    char address1[50];
    char address2[50];
    char city[25];
    char zip[11];
    char phoneArea[4];
    char phonePrefix[4];
    char phoneNumber[5];
    char faxArea[4];
    char faxPrefix[4];
    char faxNumber[5];
    char contact[50];
    // The numbers and the links last, side by side: a walk of the
    // selection that reads a record's type, state, region or music types
    // finds them in the cache line of its link.
    int16_t state;        // index into the state tables, -1 = no state
    int16_t region;       // derived from state, never stored in the file
    int16_t businessType; // index into the business type tables, -1 = none
    int32_t musicTypes;
    rec* next;
    rec* nextSelected;
};

extern rec* recordList;
extern rec* selectedRecordList;

// Empties every text field, sets state and business type to none and the
// music types to the empty set; region and the links stay as they are.
void initRecord(rec* r);

// Every record becomes selected again, in recordList order.
void selectAll();

// Records live in a pool of large blocks: allocateRecord gives an
// uninitialised record, releaseRecord takes one back for reuse. Never
// delete a record.
rec* allocateRecord();
void releaseRecord(rec* r);
// count uninitialised records side by side; safe to call from several
// threads at once (the loader parses in parallel).
rec* allocateRecordArray(size_t count);

// Releases every record of recordList and leaves both chains empty.
void freeAllRecords();

// Every record of the pool, with recordList and selectedRecordList, set
// aside while another file is read into a pool of its own: the records keep
// their places in memory and come back unchanged, or are given back to the
// system. A merge reads another program's file so, and can still go back.
class TRecordStore {
  public:
    TRecordStore();
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;
    struct TParts;

  private:
    friend TRecordStore* detachRecords();
    friend void attachRecords(TRecordStore* store);
    TParts* parts_;
};
// Takes every record out of the pool (both chains become empty). The store
// frees its records when deleted.
TRecordStore* detachRecords();
// Frees the records of the pool and puts those of store back in their place;
// store is then empty (and must still be deleted).
void attachRecords(TRecordStore* store);

// Whether r lies in a block of the record pool, which stays readable (if
// not in use) until freeAllRecords.
bool recordPoolHolds(const rec* r);

// Copies at most width - 1 characters of text into a field of that width.
void copyField(char* field, int width, const char* text);

#define COPY_FIELD(field, text) copyField((field), static_cast<int>(sizeof(field)), (text))
