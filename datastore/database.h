// The database file "data.tbk": one scrambled line per record, fields
// ended by '*'. Reading, writing and switching the region scheme.
#pragma once

#include "base/failure.h"
#include "base/textreader.h"
#include "datastore/record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

inline constexpr const char* kDatabaseFileName = "data.tbk";

// Added to every character when a line is written, subtracted when it is
// read. With this value no character from 0x20 to 0xFF scrambles to a NUL,
// a line feed, a carriage return or the end-of-file byte 1Ah.
inline constexpr unsigned char scrambleOffset = 0xFB;

// Longest line the reader accepts; longer lines are cut here.
inline constexpr int kMaxLineLength = 498;

// Loads "data.tbk" into recordList (replacing what it held) and selects
// every record. A missing file gives an empty database and 1. Returns 0
// with the failure (step "open" or "read", the file, the system's reason,
// and a message for the user ending "Aborting.") when the file exists but
// cannot be read or its records do not fit in memory; the database is then
// empty, and the program must not save over the file.
int readDatabase(TFailure* failure = nullptr);

// How many threads parse a large database file (0, the default: one per
// processor, at most 8), how large the blocks are in which it is read (0:
// 16 MB), and whether it is read at once in pieces at their places (the
// default: readDatabase reads the pieces, of at most 256 KB, on the
// threads, and readDatabaseLines maps the file) or in order into a buffer.
// A file that holds an end-of-file byte, or that cannot be mapped, is read
// in order. The result is the same with any values.
void setLoaderThreads(unsigned threads, size_t blockBytes = 0, bool mapFile = true);

// The raw lines of "data.tbk", still scrambled, as readDatabase splits
// them: handed over in runs, each line of a run ended by a line feed but
// perhaps the last, up to the first end-of-file byte 1Ah; of a line longer
// than the reader accepts at least its first kMaxLineLength + 2 bytes.
using TLineRunHandler = std::function<void(const char* begin, const char* end)>;

// Reads the file in blocks of blockBytes (0: as the loader does) and hands
// its lines to handler in file order. Returns 1, also when there is no
// file (no lines then); 0 with the failure readDatabase gives when the file
// cannot be read, or when the handler throws std::bad_alloc.
//
// mapped, when given, is called with the file's size once the file is
// mapped, before the first run: from then on the reading cannot fail
// (what the handler throws aside), and the runs cover at most that many
// bytes. A file that is read instead of mapped does not call it.
int readDatabaseLines(const TLineRunHandler& handler, size_t blockBytes = 0,
                      TFailure* failure = nullptr,
                      const std::function<void(size_t fileBytes)>& mapped = nullptr);

// Whether a raw line of a run (length bytes, without its line feed) makes
// a record; length becomes what the loader reads of it.
bool rawLineMakesRecord(const char* start, size_t& length);

// The fields of a raw line that a search tests, read as the loader reads
// them into a record: the numbers as values, the name and the city as
// their scrambled bytes, cut to the width of their field.
struct TRecordKeys {
    int16_t businessType;
    int16_t state;
    int32_t musicTypes;
    const char* name;
    size_t nameLength;
    const char* city;
    size_t cityLength;
};

// Field numbers of the line, counted from 1.
enum : int {
    kFieldBusinessType = 1,
    kFieldName = 2,
    kFieldCity = 5,
    kFieldState = 6,
    kFieldMusicTypes = 15,
};

// Reads the keys of the first fields fields of the line; those of later
// fields are left as they are.
void readRecordKeys(const char* start, size_t length, TRecordKeys& keys,
                    int fields = kFieldMusicTypes);

// Parses a raw line that makes a record into r, as the loader does; both
// links become none and the region is that of the scheme in force.
void readRawRecord(const char* start, size_t length, rec* r);

// How many threads the loader parses a large file with (setLoaderThreads).
unsigned parserThreads();

// Parses one unscrambled line into a new record whose next is none.
rec* readRecord(const char* line);

// Reads one line of the database file (at most 498 characters; the rest of
// a longer line is dropped) into a buffer of 499 and unscrambles it; a
// character that unscrambles to a zero byte ends the text. The end-of-file
// byte 1Ah ends the file. Returns false at the end of the file when nothing
// was read; in.failed() tells a read error.
bool readEncryptedString(TTextReader& in, char* buffer);

// Scrambles text in place and writes it, without a line break.
void writeEncryptedString(FILE* out, char* text);

// Builds the record's line and writes it through writeEncryptedString.
void writeRecord(FILE* out, const rec* r);

// Replaces "data.tbk" with the records of recordList. The file is written
// to a temporary file beside it (beside the file a symbolic link names),
// flushed to disk and renamed over the old one, keeping its mode, owner and
// group; on any failure the old file stays as it was and the records stay
// in memory. A read-only file is not replaced. Text characters that cannot
// be stored (the separator '*' and those that scramble to NUL, LF, CR or
// 1Ah) are written as blanks, every other character as it is. Returns 1 on
// success, 0 with the failure (the step, the file and the system's reason,
// or that the file is read-only or its folder must be writable) otherwise.
int writeDatabase(TFailure* failure = nullptr);

// Makes the scheme (0 or 1) the one in force, reads its region and state
// tables and re-derives every record's region. Returns 0 with the reader's
// failure when a table of the scheme cannot be read (the program ends
// then); the scheme in force is the new one either way.
int switchRegionScheme(int16_t scheme, TFailure* failure = nullptr);

// The region of a state in the scheme in force, -1 for no state.
int16_t regionOfState(int16_t state);
