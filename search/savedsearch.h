// Saved search files (extension "tbs").
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <cstdint>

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

// Reads the file into searchParameters (steps of loading before the search
// runs). Returns the scheme named by the file, or -1 when line 1 holds no
// usable scheme. Exposed for tests and fuzzing; switches no scheme.
int readSearchParameters(const char* data, unsigned long length);
