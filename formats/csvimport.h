// Records from a CSV file into the database: the columns mapped to record
// fields from the header (the names the file formats give the fields, and
// their common spellings) or as the user maps them; every row checked as
// the editor checks an entry; duplicates of records already there, or of
// earlier rows, skipped or used to update; the new records merged in name
// order as the editor inserts them; the database file written once,
// atomically, with the previous file kept beside it as "data.tbk.bak".
#pragma once

#include "base/failure.h"
#include "formats/csvreader.h"
#include "formats/importmapping.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TImportOptions {
    std::vector<TColumnChoice> choices;
    // The character between the fields (',', ';' or a tab); 0 takes the one
    // of the header row. One that the header row does not use while it uses
    // another is refused.
    char separator = 0;
    // The business type (a name of the types table, typed loosely) and the
    // music types (names separated by semicolons) of the new records whose
    // rows give none; empty: such rows are rejected.
    std::string defaultType;
    std::string defaultMusic;
    // How the rejection of a row without them names these two options.
    std::string typeOption = "with --type";
    std::string musicOption = "with --music";
    // Duplicates update the record they duplicate instead of being skipped.
    bool update = false;
    // Everything is checked and counted; nothing is changed or written.
    bool dryRun = false;
    // Called once every row is checked and before anything is stored (not
    // in a dry run): returning 0 with a failure stops the import there, the
    // database unchanged. The command line writes the rejected rows here,
    // so that a file it cannot write never follows a database written.
    std::function<int(const struct TImportResult&, TFailure*)> beforeStore;
};

// A row that was not stored, with its line and why.
struct TImportRow {
    long line = 0;
    std::string reason;
    std::vector<std::string> fields;
};

struct TImportResult {
    int32_t added = 0;
    int32_t updated = 0;
    int32_t rejected = 0;
    // Duplicates skipped (with update, duplicates count as updated).
    int32_t duplicates = 0;
    std::vector<TImportRow> rejectedRows;
    std::vector<TImportRow> duplicateRows;
    TImportMapping mapping;
    // The separator the fields were read with.
    char separator = ',';
    // The file was written (nothing to store writes nothing).
    bool written = false;

    // "N added, M updated, K rejected, D duplicates".
    std::string summary() const;
    // The columns left out, as columnsLeftOut names them; empty when none.
    std::string leftOut() const { return columnsLeftOut(mapping); }
};

// The name of the backup of the database file, beside it.
inline constexpr const char* kDatabaseBackupName = "data.tbk.bak";

// Imports CSV text (UTF-8, or the Windows character set when it is not
// valid UTF-8) into recordList and, unless it is a dry run or nothing
// changed, writes the database file through writeDatabase after keeping
// the old file as the backup. The reference tables and the database must
// be loaded. Returns 1; 0 with the failure when the header cannot be
// mapped, or the backup or the database cannot be written: recordList is
// then as it was before the import.
int importCsvText(const std::string& text, const TImportOptions& options, TImportResult& result,
                  TFailure* failure = nullptr);
// The same from a file (at most 512 MB).
int importCsvFile(const std::string& path, const TImportOptions& options, TImportResult& result,
                  TFailure* failure = nullptr);

// What the import dialog shows before anything is stored: the mapping and
// the first rows as they are read, each with the reason it would be
// rejected (empty when its fields pass the checks; duplicates are found
// only by the import itself).
struct TImportPreview {
    TImportMapping mapping;
    std::vector<TCsvRow> rows;
    std::vector<std::string> reasons;
    // The separator the fields were read with.
    char separator = ',';
    // Why the header cannot be mapped; the rows are read all the same.
    std::string mappingError;
};

// Reads the header and up to rows rows of the file. Returns 1, or 0 with
// the failure when the file cannot be read.
int previewCsvFile(const std::string& path, const std::vector<TColumnChoice>& choices, size_t rows,
                   TImportPreview& preview, TFailure* failure = nullptr);
// The same with the choices, the separator and the defaults of options; a
// separator or a default that cannot be taken is the mapping error.
int previewCsvImport(const std::string& path, const TImportOptions& options, size_t rows,
                     TImportPreview& preview, TFailure* failure = nullptr);

// Writes the rejected rows as CSV: the columns "line" and "reason", then
// the file's own columns. Returns 1, or 0 with the failure.
int writeRejectedRows(const std::string& path, const TImportResult& result,
                      TFailure* failure = nullptr);
