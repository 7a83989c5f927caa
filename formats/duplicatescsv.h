// The groups of likely duplicates as CSV (RFC 4180, UTF-8, CR LF line
// ends), one row per record: its group's number, the group's reasons, then
// the record's fields in the columns of the CSV export of every field, and
// its business type and music types.
#pragma once

#include "base/failure.h"
#include "datastore/duplicatefinder.h"

#include <string>
#include <vector>

// "group", "reasons", the export's columns of every field, "business type",
// "music types".
std::vector<std::string> duplicateCsvColumns();

// The whole text, the groups numbered from 1 in their order.
std::string duplicateGroupsCsv(const std::vector<TDuplicateGroup>& groups);

// Writes the text to path atomically. Returns 1, or 0 with the failure.
int writeDuplicateGroupsCsv(const std::string& path, const std::vector<TDuplicateGroup>& groups,
                            TFailure* failure = nullptr);
