// The export of the selected records as delimited text to the clipboard.
#pragma once

#include <cstdint>
#include <string>

struct rec;

// Include flags.
enum : int16_t {
    kIncludeName = 0x01,
    kIncludeAddress = 0x02,
    kIncludePhone = 0x04,
    kIncludeFax = 0x08,
    kIncludeContact = 0x10,
};

// Writes the selected records to the clipboard; returns how many were
// written, 0 when the buffer cannot be allocated.
int32_t copySelectedDataToClipboard();

// The table that goes on the clipboard beside the text, for a host that
// takes one. It is written among the exchange formats, a layer above this
// one, which installs it here (installClipboardTable); until then the text
// goes alone.
struct TClipboardTable {
    // The most bytes the table of the current selection can take, given
    // the length of its export text and its number of records.
    int64_t (*bound)(int64_t textLength, int32_t records);
    // Writes the table into a buffer of at least bound bytes; returns its
    // length.
    int64_t (*build)(char* buffer);
};
// Installs the table's writer (not owned; nullptr for none).
void setClipboardTable(const TClipboardTable* table);

// Bytes the text of the current selection can take, the final NUL
// included.
int32_t getSizeOfClipboardData();

// Copies text without its NUL into buffer at position and advances it.
void _hstrcpy(char* buffer, int32_t& position, const char* text);

// Appends the text of a delimiter code ('c', 'n', 't', 's'; others write
// nothing).
void addDelimiter(char code, char* buffer, int32_t& position);

// Appends the export text of one record, its line end included, in the
// fields and delimiters of the current search.
void appendExportRecord(const rec* r, char* buffer, int32_t& position);

// The bytes that the export counts for one record when it sizes the text's
// buffer: at least those appendExportRecord writes, and at most
// kMaxExportRecordBytes.
int64_t exportRecordBytes(const rec* r);
inline constexpr int kMaxExportRecordBytes = 512;

// Whether the text of records counted at recordBytes in all can be built:
// its buffer, with a margin of a tenth, must stay within 2 GB (or the
// block set below); otherwise the export says "Not enough memory!" and
// copies nothing.
bool exportTextFits(int64_t recordBytes);

// The largest block exportTextFits allows (0: 2 GB, as far as the text's
// 32-bit positions reach). A smaller block lets the refusal of a text too
// large be seen on a few records.
void setExportBlockLimit(int64_t bytes);

// Builds the export text of the selection (without the final NUL) into a
// buffer of at least getSizeOfClipboardData() bytes; returns its length.
int32_t buildExportText(char* buffer, int32_t* count);

// The phone or fax text of its three parts as the export writes it:
// "(615) 555-0123", "555-0123", or nothing without area code and exchange.
std::string phoneText(const char* area, const char* prefix, const char* number);
