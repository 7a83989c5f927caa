// One row of a CSV import: its fields read as the mapping gives them, a
// phone given whole split into its parts, every text checked against what
// its field can store, and the entry checked as the editor checks it.
#pragma once

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "formats/csvreader.h"
#include "formats/importmapping.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits a phone text into area code, exchange and line number: the
// export's own forms "(615) 555-0123" and "555-0123", and "615-555-0123",
// "615.555.0123", "615 555 0123", "6155550123", "5550123", "(615) 555 0123",
// and any of the ten-digit forms after the North American country code
// ("+1 615-555-0123", "1-615-555-0123", "+1 (615) 555 0123"). False when
// the text is none of these.
bool splitPhoneText(std::string_view text, std::string& area, std::string& prefix,
                    std::string& number);

// The pieces the import's run is made of.
namespace csvimport {

// Whether the text is valid UTF-8.
bool validUtf8(const std::string& text);

// What a row gives: the fields that it sets, in the Windows character set.
struct TRowValues {
    bool has[kEntryFieldCount] = {};
    std::string text[kEntryFieldCount];
    bool hasType = false;
    std::string businessType;
    bool hasMusic = false;
    int32_t musicTypes = 0;
};

// Reads the fields of a row into values; returns the reason it cannot be
// stored, empty when its fields pass.
std::string readRow(const TCsvRow& row, const TImportMapping& mapping, TRowValues& v);

// The entry of a record, as the editor would show it.
TRecordEntry entryOf(const rec* r);

// Lays the fields a row gives over an entry.
void overlay(TRecordEntry& e, const TRowValues& v);
void overlay(TRecordEntry& e, TRowValues&& v);

// Why the editor would refuse the entry; empty when it takes it.
std::string entryProblem(const TRecordEntry& e, bool adding);

// The index in the business types table of a name (Windows character set)
// as people type it: exactly, else without regard to case and with or
// without a plural "s" at the end ("clubs" is "Club"); -1 when none.
int matchBusinessType(const std::string& name);

// What a new record takes where its row gives nothing, and how the
// rejection of a row without it names the option that gives it.
struct TRowDefaults {
    std::string businessType; // a name of the table, or empty
    int32_t musicTypes = 0;
    std::string typeOption = "with --type";
    std::string musicOption = "with --music";
};

// Makes a row's values ready for the checks: a business type or music
// types given empty count as not given, and a business type named loosely
// is the table's own name.
void settleRowTypes(TRowValues& v);

// The entry a row makes as a new record (the defaults laid under it), and
// why the editor would refuse it; a missing type names the option.
std::string newEntryProblem(TRecordEntry& e, const TRowDefaults& defaults);

// The bits of a row's mask for its business type and its music types,
// after one bit for each text field.
constexpr uint32_t kMaskType = 1u << kEntryFieldCount;
constexpr uint32_t kMaskMusic = 2u << kEntryFieldCount;

// Which fields the row gives, as a mask.
uint32_t maskOf(const TRowValues& v);

// Lays the fields a row gives (those of mask, as they stand in its entry)
// over an entry.
void overlayRow(TRecordEntry& e, const TRecordEntry& row, uint32_t mask);

// The rows after the header, read from reader over text: one pass finds
// where each stretch of rows begins, then the stretches are read on
// several threads.
std::vector<TCsvRow> readRows(TCsvReader& reader, const std::string& text);

} // namespace csvimport
