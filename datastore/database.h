// The database file "data.tbk": one scrambled line per record (its codec
// in recordline.h). Reading (databasereader.cpp, from the ways of
// linesource.h), writing (databasewriter.cpp) and switching the region
// scheme.
#pragma once

#include "base/failure.h"
#include "datastore/record.h"
#include "datastore/recordline.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

inline constexpr const char* kDatabaseFileName = "data.tbk";

// Loads "data.tbk" into recordList (replacing what it held) and selects
// every record. A missing file gives an empty database and 1. Returns 0
// with the failure (step "open" or "read", the file, the system's reason,
// and a message for the user ending "Aborting.") when the file exists but
// cannot be read or its records do not fit in memory; the database is then
// empty, and the program must not save over the file.
int readDatabase(TFailure* failure = nullptr);

// Whether "data.tbk" opens and reads as readDatabase would begin to read it
// (a missing file is an empty database), without reading its records:
// 1, or 0 with the failure readDatabase would give for it.
int databaseOpens(TFailure* failure = nullptr);

// How large the blocks are in which the database file is read (0: 16 MB),
// and whether it is read at once in pieces at their places (the default:
// readDatabase reads the pieces, of at most 256 KB, on the threads, and
// readDatabaseLines maps the file) or in order into a buffer. A file that
// holds an end-of-file byte, or that cannot be mapped, is read in order.
// The result is the same with any values, and any number of threads.
void setLoaderReading(size_t blockBytes = 0, bool mapFile = true);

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

// How many threads the loader parses a large file with: the program's
// thread count (parallel::threadCount), at most 8 unless it is set.
unsigned parserThreads();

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
