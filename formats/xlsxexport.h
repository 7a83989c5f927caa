// The selected records as an Office Open XML workbook: one sheet with the
// columns of the CSV export, its header row bold and frozen, every cell a
// text cell (so ZIP codes keep their leading zeros and "=2+3" or "3E5
// Lounge" stay as stored), and each column as wide as its longest text.
#pragma once

#include "base/failure.h"

#include <cstdint>
#include <string>
#include <string_view>

// A sheet name that spreadsheet programs take, from a file's name: the
// name without its folder and its extension, each of []:*?/\ as "_", no
// apostrophe at either end, at most 31 characters; "Records" when nothing
// is left or the name is the reserved "History". A name that is not UTF-8
// is read in the Windows character set.
std::string xlsxSheetName(std::string_view fileName);

// Writes the workbook of selectedRecordList in chain order to path, which
// is replaced only once the workbook is whole. Returns the number of
// records, or -1 with the failure.
int32_t writeXlsxFile(const std::string& path, const std::string& sheetName, int16_t includeFlags,
                      TFailure* failure = nullptr);
