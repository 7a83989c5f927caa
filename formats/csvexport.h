// The selected records as a CSV file (RFC 4180): a header row, one row
// per record, fields quoted where they need it, CR LF line ends, UTF-8.
// One column per record field of the field groups included, so that a
// spreadsheet gets every part of the address in a cell of its own.
#pragma once

#include "base/failure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct rec;

// The columns for include flags, as the file formats name the fields:
// "name"; "address 1", "address 2", "city", "state" (its abbreviation),
// "ZIP"; "phone"; "fax"; "contact". With types, "business type" and
// "music types" follow (the type's name and the music types' names
// separated by semicolons), so that the file can be imported again whole.
std::vector<std::string> csvColumns(int16_t includeFlags, bool withTypes = false);

// Appends a field: as it is, or in double quotes with its quotes doubled
// when it holds a comma, a quote, a line break or a blank at either end.
void appendCsvField(std::string& out, std::string_view utf8);

// The header row of the columns, its line end included.
std::string csvHeader(int16_t includeFlags, bool withTypes = false);

// Appends the row of one record, its line end included.
void appendCsvRecord(std::string& out, const rec* r, int16_t includeFlags, bool withTypes = false);

// Receives the CSV text piece by piece; false stops the export.
using TCsvSink = std::function<bool(std::string_view piece)>;

// The CSV text of selectedRecordList in chain order, handed to sink in
// pieces of about a megabyte. Returns the number of records, or -1 when
// sink stopped the export.
int32_t writeCsvPieces(int16_t includeFlags, bool withTypes, const TCsvSink& sink);

// The CSV text of selectedRecordList in chain order; count receives the
// number of records written.
std::string buildCsvText(int16_t includeFlags, bool withTypes = false, int32_t* count = nullptr);

// Writes the CSV text to path atomically (a temporary file renamed over
// it). Returns the number of records written, or -1 with the failure.
int32_t writeCsvFile(const std::string& path, int16_t includeFlags, bool withTypes = false,
                     TFailure* failure = nullptr);
