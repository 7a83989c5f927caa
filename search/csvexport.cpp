// The CSV export of the selected records.
#include "search/csvexport.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/musictypes.h"

#include <cstring>

namespace {

// Builds a CSV text of the selected records, a heading row and then one row for each record, and
// writes it to a file. The include flags and withTypes choose the columns twice, in csvColumns for
// the headings and in buildCsvText for the values, and both must keep the same order. Record texts
// are converted to UTF-8 before appendCsvField quotes them, while headings go in as they are. The
// whole text is built in memory before replaceFile is called.
const char* abbreviationOf(const rec* r) {
    return r->state >= 0 && r->state < kNumStates ? abbr[r->state] : "";
}

const char* businessTypeOf(const rec* r) {
    return r->businessType >= 0 && r->businessType < numBusinessTypes
               ? businessTypes[r->businessType]
               : "";
}

// A field of the Windows character set, converted.
void appendText(std::string& out, const char* text, bool first = false) {
    if (!first)
        out += ',';
    appendCsvField(out, windowsToUtf8(text));
}

void appendRow(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        appendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

} // namespace

// A column added here needs a matching field call at the same place in buildCsvText, or the values
// shift under the wrong headings.
std::vector<std::string> csvColumns(int16_t includeFlags, bool withTypes) {
    std::vector<std::string> columns;
    if (includeFlags & kIncludeName)
        columns.push_back("name");
    if (includeFlags & kIncludeAddress)
        columns.insert(columns.end(), {"address 1", "address 2", "city", "state", "ZIP"});
    if (includeFlags & kIncludePhone)
        columns.push_back("phone");
    if (includeFlags & kIncludeFax)
        columns.push_back("fax");
    if (includeFlags & kIncludeContact)
        columns.push_back("contact");
    if (withTypes)
        columns.insert(columns.end(), {"business type", "music types"});
    return columns;
}

void appendCsvField(std::string& out, std::string_view utf8) {
    // Spaces at either end are quoted too, so that a reader that trims bare fields keeps them.
    // Inside the quotes each quote is doubled: 5" disc becomes "5"" disc".
    const bool quoted = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quoted) {
        out += utf8;
        return;
    }
    out += '"';
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string buildCsvText(int16_t includeFlags, bool withTypes, int32_t* count) {
    std::string out;
    const std::vector<std::string> columns = csvColumns(includeFlags, withTypes);
    int32_t records = 0;
    // With no column chosen the text stays empty and the count is 0, even when records are
    // selected.
    if (!columns.empty()) {
        appendRow(out, columns);
        for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
            // The first field written has no comma before it.
            bool first = true;
            // A flag marks the first field because its text may be empty: an empty name must still
            // be followed by a comma before the next value.
            auto field = [&](const char* text) {
                appendText(out, text, first);
                first = false;
            };
            if (includeFlags & kIncludeName)
                field(r->name);
            if (includeFlags & kIncludeAddress) {
                field(r->address1);
                field(r->address2);
                field(r->city);
                field(abbreviationOf(r));
                field(r->zip);
            }
            if (includeFlags & kIncludePhone)
                field(phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber).c_str());
            if (includeFlags & kIncludeFax)
                field(phoneText(r->faxArea, r->faxPrefix, r->faxNumber).c_str());
            if (includeFlags & kIncludeContact)
                field(r->contact);
            if (withTypes) {
                field(businessTypeOf(r));
                // The temporary string lives until the call returns, long enough for field to
                // convert and append it.
                field(musicTypeNames(r->musicTypes).c_str());
            }
            out += "\r\n";
            ++records;
        }
    }
    if (count)
        *count = records;
    return out;
}

int32_t writeCsvFile(const std::string& path, int16_t includeFlags, bool withTypes,
                     TFailure* failure) {
    int32_t count = 0;
    const std::string text = buildCsvText(includeFlags, withTypes, &count);
    // On failure -1 is returned, which stays distinct from 0, the result for an empty selection.
    if (!replaceFile(path, text, failure))
        return -1;
    return count;
}
