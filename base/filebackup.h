// Keeping a file as it is now beside it, before the file is replaced.
#pragma once

#include "base/failure.h"
#include "base/parallel.h"

#include <optional>
#include <string>

// Keeps the file at path as it is now as the file backup beside it,
// atomically: a second name for the same file where the system allows it
// (the writer then puts a new file in its place), else a copy. The old
// backup keeps a second name while the new one takes its place; its space
// is given back by the job dropOld, which the caller waits for once it has
// written the new file. Returns 1 (also when there is no file at path:
// nothing to keep), or 0 with the failure.
int keepBackup(const std::string& path, const std::string& backup, TFailure* failure,
               std::optional<parallel::TJob<int>>& dropOld);
