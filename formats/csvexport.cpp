// The CSV export of the selected records.
#include "formats/csvexport.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/musictypes.h"

#include <algorithm>
#include <cstring>

namespace {

// Renders the chain of selected records as CSV text, a header row first. csvColumns and
// appendCsvRecord test the same include flags in the same order, so a change to one must be
// matched in the other, or values land under the wrong headings. writeCsvPieces drives both and
// hands its buffer to a sink, which collects a string in buildCsvText and feeds an atomic file in
// writeCsvFile. Record text is converted to UTF-8 before it is quoted, and table indexes out of
// range give empty cells.
const char* abbreviationOf(const rec* r) {
    return r->state >= 0 && r->state < kNumStates ? abbr[r->state] : "";
}

// An index outside the table gives an empty cell, so the row keeps its number of columns.
const char* businessTypeOf(const rec* r) {
    return r->businessType >= 0 && r->businessType < numBusinessTypes
               ? businessTypes[r->businessType]
               : "";
}

// A field of the Windows character set, converted. Most fields are plain
// ASCII, which reads the same in UTF-8: they are appended as they are,
// without building a converted copy.
void appendText(std::string& out, const char* text, bool first = false) {
    if (!first)
        out += ',';
    const std::string_view raw(text);
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there, pass as
    // less than 0x80 and go out unconverted.
    const bool ascii = std::all_of(raw.begin(), raw.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        appendCsvField(out, raw);
    } else {
        appendCsvField(out, windowsToUtf8(text));
    }
}

// Writes the header only; records go through appendCsvRecord, which builds no vector of strings
// for each row.
void appendRow(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        appendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

} // namespace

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
    // One pass over the field's bytes: find_first_of would search the set
    // once for every byte.
    const bool special = std::any_of(utf8.begin(), utf8.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    // The emptiness test comes first because front and back may not be called on an empty view. An
    // empty field is written as nothing at all, without quotes.
    const bool quoted = special || (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quoted) {
        out += utf8;
        return;
    }
    out += '"';
    // A quote inside the field is written twice: say "hi" becomes "say ""hi""".
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// The text is handed on in pieces of about this size, so that a large
// export reuses one small buffer instead of growing one string as large as
// the whole file.
constexpr size_t kPieceBytes = size_t(1) << 20;

} // namespace

void appendCsvRecord(std::string& out, const rec* r, int16_t includeFlags, bool withTypes) {
    // The first field written has no comma before it.
    bool first = true;
    // Captures first by reference, so whichever field is written first clears it for the rest.
    // With only phone and fax included, the phone gets no comma and the fax does.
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
    // The temporary string lives until the call of field ends, which is long enough because field
    // copies the text into out.
    if (includeFlags & kIncludePhone)
        field(phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber).c_str());
    if (includeFlags & kIncludeFax)
        field(phoneText(r->faxArea, r->faxPrefix, r->faxNumber).c_str());
    if (includeFlags & kIncludeContact)
        field(r->contact);
    if (withTypes) {
        field(businessTypeOf(r));
        field(musicTypeNames(r->musicTypes).c_str());
    }
    out += "\r\n";
}

std::string csvHeader(int16_t includeFlags, bool withTypes) {
    std::string header;
    appendRow(header, csvColumns(includeFlags, withTypes));
    return header;
}

int32_t writeCsvPieces(int16_t includeFlags, bool withTypes, const TCsvSink& sink) {
    const std::vector<std::string> columns = csvColumns(includeFlags, withTypes);
    // Without columns the sink is never called, and the result is 0 rather than a failure.
    if (columns.empty())
        return 0;
    std::string piece;
    // The size is tested after a row has been added, so a piece runs over the limit by part of a
    // row; the extra 4096 bytes leave room for that.
    piece.reserve(kPieceBytes + 4096);
    appendRow(piece, columns);
    int32_t records = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        appendCsvRecord(piece, r, includeFlags, withTypes);
        ++records;
        if (piece.size() >= kPieceBytes) {
            if (!sink(piece))
                return -1;
            piece.clear();
        }
    }
    // Hands on the remainder. With no record selected this is the header row alone, and the result
    // is 0.
    if (!piece.empty() && !sink(piece))
        return -1;
    return records;
}

std::string buildCsvText(int16_t includeFlags, bool withTypes, int32_t* count) {
    std::string out;
    const int32_t records = writeCsvPieces(includeFlags, withTypes, [&](std::string_view piece) {
        out += piece;
        return true;
    });
    if (count)
        *count = records;
    return out;
}

int32_t writeCsvFile(const std::string& path, int16_t includeFlags, bool withTypes,
                     TFailure* failure) {
    TAtomicFile file(path);
    if (!file.open(failure))
        return -1;
    const int32_t count = writeCsvPieces(includeFlags, withTypes, [&](std::string_view piece) {
        return file.write(piece.data(), piece.size(), failure) != 0;
    });
    // A negative count skips the commit, so a partly written export does not take the place of the
    // file at path.
    if (count < 0 || !file.commit(failure))
        return -1;
    return count;
}
