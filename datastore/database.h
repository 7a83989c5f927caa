// The database file "data.tbk": one scrambled line per record, fields
// ended by '*'. Reading, writing and switching the region scheme.
#pragma once

#include "base/failure.h"
#include "base/textreader.h"
#include "datastore/record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
// processor, at most 8) and how large the blocks are in which it is read (0:
// 16 MB). The result is the same with any values.
void setLoaderThreads(unsigned threads, size_t blockBytes = 0);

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
