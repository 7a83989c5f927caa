// The selected records as an HTML table, offered on the clipboard beside the
// delimited text: one cell per field, every cell marked as text, so that a
// spreadsheet keeps "01234", "3E5" or a field holding a comma as it stands.
#pragma once

#include <cstdint>
#include <string>

// The most bytes the table of the current selection can take, given the
// length of its export text and its number of records.
int64_t exportHtmlBound(int64_t textLength, int32_t records);

// Writes the table of the selection, in UTF-8, into a buffer of at least
// exportHtmlBound bytes; returns its length.
int64_t buildExportHtml(char* buffer);

// The table of the current selection.
std::string exportHtml();

// Has every copy of the selection to the clipboard put this table beside
// the text, on a host that takes one. The program does so as it starts.
void installClipboardTable();
