// Runs a saved search straight over the database file, for the
// command-line runner, which knows its search before it reads any record:
// only the lines that pass the stages of the search become records.
#pragma once

#include "base/failure.h"

#include <cstdint>
#include <functional>

// The result of streamSavedSearch when the database file cannot be read.
inline constexpr int32_t kSearchDatabaseFailed = -3;

// Does what readDatabase followed by loadSearchParameters(path) does, with
// the same text on the clipboard, the same message and the same count,
// without holding the whole database in memory: the file is read in
// blocks, each line is tested on the fields that the stages of the search
// need (business type, music types, then the name, city, state or region
// of the location stage in force), and only the lines that pass become
// records, on which the export runs. recordList holds those records
// afterwards.
//
// Failures come in the order of that pair of calls: kSearchDatabaseFailed
// with readDatabase's failure; -1 with the failure when the search file
// cannot be read (nothing else is done then); kSearchTablesFailed with the
// table reader's failure when the tables of the file's scheme cannot be
// read.
//
// exportRecords, when given, runs on the records found in place of the
// clipboard export and its message, before the scheme in force is put
// back; its result is the count returned.
int32_t streamSavedSearch(const char* path, TFailure* failure = nullptr,
                          const std::function<int32_t()>& exportRecords = nullptr);

// The streaming part alone: runs the current searchParameters over the
// database file with the scheme in force, leaving in recordList the
// records that the stages keep and in selectedRecordList the result
// of applySearchParameters(searchParameters.searchFlags) over the whole
// database. Returns 1, or 0 with readDatabase's failure.
int streamSearchParameters(TFailure* failure = nullptr);
