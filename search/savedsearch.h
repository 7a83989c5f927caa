// Saved search files (extension "tbs").
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The largest saved search file that is read. A search holds nine short
// lines and at most its lists of names and cities: even one that lists
// every name and city of a database of a million records, each at its
// longest, stays well below this. A larger file is not a saved search, and
// reading it whole would only exhaust memory.
inline constexpr size_t kMaxSearchFileBytes = size_t(128) << 20;

// Writes the current search parameters and the scheme in force to path,
// replacing the file safely as writeDatabase does: a save that fails leaves
// the old search as it was. Returns 1 on success, 0 with the failure when
// the file cannot be written.
int saveSearchParameters(const char* path, TFailure* failure = nullptr);

// Replaces the search parameters by those of the file, applies them,
// exports the result to the clipboard and reports the count. Returns the
// number of records copied; -1 with the failure when the file cannot be
// read or is larger than kMaxSearchFileBytes (nothing else is done then); kSearchTablesFailed with
// the table reader's failure when the tables of the file's scheme cannot be read, after which the
// program ends with that failure's message.
int32_t loadSearchParameters(const char* path, TFailure* failure = nullptr);
inline constexpr int32_t kSearchTablesFailed = -2;

// What the program and the command-line runner share of running a saved
// search: reads the file (at most kMaxSearchFileBytes), makes it the search
// parameters, switches to the file's region scheme for the run, calls run
// (which narrows the selection, exports and gives the count; a negative
// count is its own failure, returned as it is, the scheme left) and
// switches back. Returns run's count, -1 with the failure when the file
// cannot be read, kSearchTablesFailed with the table reader's failure.
// firstFailure, when given, is asked before either failure is given: a
// failure of its own that comes first (it fills the failure and gives its
// result, or 0 for none).
int32_t runSavedSearchFile(const char* path, TFailure* failure, const std::function<int32_t()>& run,
                           const std::function<int32_t(TFailure*)>& firstFailure = nullptr);

// The message shown once a saved search has put its records on the
// clipboard.
std::string copiedMessage(int32_t count);

// Reads the file into searchParameters (steps of loading before the search
// runs). Returns the scheme named by the file, or -1 when line 1 holds no
// usable scheme. Exposed for tests and fuzzing; switches no scheme.
int readSearchParameters(const char* data, unsigned long length);
