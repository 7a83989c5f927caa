// The CSV of the groups of likely duplicates.
#include "formats/duplicatescsv.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "search/clipboardexport.h"
#include "search/musictypes.h"

namespace {

// Builds the whole CSV text in memory from the groups, then hands it to replaceFile in one piece.
// The header takes its middle columns from csvColumns with these flags, while recordCells lists
// the matching cells by hand, so the two must agree in number and order. Each row repeats its
// group's number and reasons, so it can be read alone after sorting or filtering.
constexpr int16_t kEveryField =
    kIncludeName | kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact;

// The last row ends in CR LF too. Quoting is left to appendCsvField.
void appendRow(std::string& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ',';
        appendCsvField(out, cells[i]);
    }
    out += "\r\n";
}

// An index outside the table, such as the negative one of a record without a state, gives an empty
// cell, so the later columns keep their places.
std::string stateOf(const rec* r) {
    return r->state >= 0 && r->state < kNumStates ? abbr[r->state] : "";
}

std::string businessTypeOf(const rec* r) {
    return r->businessType >= 0 && r->businessType < numBusinessTypes
               ? businessTypes[r->businessType]
               : "";
}

// The record's cells as the export of every field writes them, then its
// business type and music types; texts in UTF-8.
std::vector<std::string> recordCells(const rec* r) {
    // Gathered first in the Windows character set, so that the one loop below converts every cell
    // and none is missed.
    const std::vector<std::string> windows = {
        r->name,
        r->address1,
        r->address2,
        r->city,
        stateOf(r),
        r->zip,
        phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber),
        phoneText(r->faxArea, r->faxPrefix, r->faxNumber),
        r->contact,
        businessTypeOf(r),
        musicTypeNames(r->musicTypes),
    };
    std::vector<std::string> cells;
    cells.reserve(windows.size());
    for (const std::string& text : windows)
        cells.push_back(windowsToUtf8(text.c_str()));
    return cells;
}

} // namespace

std::vector<std::string> duplicateCsvColumns() {
    std::vector<std::string> columns = {"group", "reasons"};
    for (const std::string& c : csvColumns(kEveryField))
        columns.push_back(c);
    columns.emplace_back("business type");
    columns.emplace_back("music types");
    return columns;
}

std::string duplicateGroupsCsv(const std::vector<TDuplicateGroup>& groups) {
    std::string out;
    appendRow(out, duplicateCsvColumns());
    // Groups count from 1 in the file: index 0 is written as "1". Without groups the text is the
    // header row alone.
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::string number = std::to_string(g + 1);
        const std::string reasons = duplicateReasonText(groups[g].reasons);
        for (const rec* r : groups[g].records) {
            std::vector<std::string> cells = {number, reasons};
            // The cells belong to a temporary that lives until the loop ends, so moving them out
            // is allowed and saves a copy.
            for (std::string& c : recordCells(r))
                cells.push_back(std::move(c));
            appendRow(out, cells);
        }
    }
    return out;
}

int writeDuplicateGroupsCsv(const std::string& path, const std::vector<TDuplicateGroup>& groups,
                            TFailure* failure) {
    return replaceFile(path, duplicateGroupsCsv(groups), failure);
}
