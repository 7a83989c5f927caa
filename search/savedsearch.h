// Saved search files (extension "tbs").
#pragma once

#include <cstdint>

// Writes the current search parameters and the scheme in force to path.
// Returns 1 on success, 0 when the file cannot be written.
int saveSearchParameters(const char* path);

// Replaces the search parameters by those of the file, applies them,
// exports the result to the clipboard and reports the count. Returns the
// number of records copied, or -1 when the file cannot be opened (nothing
// else is done then).
int32_t loadSearchParameters(const char* path);

// Reads the file into searchParameters (steps of loading before the search
// runs). Returns the scheme named by the file, or -1 when line 1 holds no
// usable scheme. Exposed for tests and fuzzing; switches no scheme.
int readSearchParameters(const char* data, unsigned long length);
