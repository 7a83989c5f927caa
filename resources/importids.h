// Control ids of the import panel "ImportDialog": the columns of the file
// with the field each fills, the chooser of a column's field, the preview
// of the first rows and the choice for duplicates. The template, the panel
// and the tests use these names.
#pragma once

#include <cstddef>

inline constexpr const char* kImportDialogResource = "ImportDialog";

// Shaded frames: the title band "IMPORT RECORDS" and the frame that holds
// the mapping and the preview.
inline constexpr int kImportTitleBand = 101;
inline constexpr int kImportFrame = 102;

// The file being imported, its name cut in the middle when it is long.
inline constexpr int kImportFileText = 103;

// The table of the file's columns: "Column" (its header) and "Field" (the
// field it fills, "none" when it is left out).
inline constexpr int kImportMappingTable = 111;
// Drop-down list of the field names: the field of the column selected in
// the mapping table.
inline constexpr int kImportFieldList = 112;
// Why the columns cannot be imported as they are mapped; empty when they can.
inline constexpr int kImportMappingError = 113;
// The first rows of the file: "Line", "Check" ("OK" or why the row would
// be rejected), then the file's columns.
inline constexpr int kImportPreviewTable = 114;
// "Update duplicates": a row that duplicates a record updates it instead of
// being skipped.
inline constexpr int kImportUpdateCheck = 115;

// The separator of the file's fields: "Comma", "Semicolon" or "Tab", the
// one the header row uses until the user chooses another.
inline constexpr int kImportSeparatorList = 116;
// The business type of new records whose rows give none: "(none)", then
// the names of the business types table.
inline constexpr int kImportDefaultTypeList = 117;
// Opens the music types panel on the music types of new records whose rows
// give none; the text beside it names them, "(none)" when there are none.
inline constexpr int kImportDefaultMusicButton = 118;
inline constexpr int kImportDefaultMusicText = 119;

// Buttons: "IMPORT", the default button, and "CANCEL", which is the cancel
// command (the Escape key).
inline constexpr int kImportButton = 141;
inline constexpr int kImportCancelButton = 2;

// The rows of the file that the preview shows.
inline constexpr size_t kImportPreviewRows = 20;
