// The CSV reader and the import on arbitrary bytes, as a dry run into an
// empty database with the shipped reference tables. The first byte
// chooses update or skip for duplicates. Every field the reader gives
// stays within its limit, a row read from where a pass over the rows puts
// it is the row the whole text gives, every row is counted once (added,
// updated, rejected or a duplicate), and a dry run changes no record.
#include "fuzzsupport.h"

#include "datastore/record.h"
#include "formats/csvimport.h"
#include "formats/csvreader.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TFuzzHost host;
    setHost(&host);
    installShippedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    long rows = -1; // the header is no record
    // The rows are read with the separator the import finds in the header.
    const char separator = detectCsvSeparator(text.data(), text.size());
    TCsvReader reader(text.data(), text.size());
    reader.setSeparator(separator);
    // Passing over the rows finds where each begins; the text between two
    // of those places reads as the row the whole text's reader reads.
    TCsvReader pass(text.data(), text.size());
    pass.setSeparator(separator);
    size_t from = pass.offset();
    long line = pass.line();
    for (TCsvRow row; reader.next(row); ++rows) {
        FUZZ_CHECK(row.fields.size() <= TCsvReader::kMaxFields);
        for (const std::string& field : row.fields)
            FUZZ_CHECK(field.size() <= TCsvReader::kMaxFieldBytes);
        FUZZ_CHECK(pass.skip());
        TCsvReader part(text.data() + from, pass.offset() - from, line);
        part.setSeparator(separator);
        TCsvRow same;
        FUZZ_CHECK(part.next(same));
        FUZZ_CHECK(same.fields == row.fields && same.line == row.line && same.error == row.error);
        FUZZ_CHECK(!part.next(same));
        from = pass.offset();
        line = pass.line();
    }
    FUZZ_CHECK(!pass.skip());
    TImportOptions options;
    options.dryRun = true;
    options.update = (data[0] & 1) != 0;
    TImportResult result;
    if (importCsvText(text, options, result) == 1) {
        // Text that is not UTF-8 is read as the Windows character set;
        // plain ASCII reads the same either way.
        const long counted = result.added + result.updated + result.rejected + result.duplicates;
        bool ascii = true;
        for (unsigned char c : text)
            ascii = ascii && c < 0x80;
        FUZZ_CHECK(!ascii || counted == rows);
        FUZZ_CHECK(result.rejectedRows.size() == static_cast<size_t>(result.rejected));
        FUZZ_CHECK(result.duplicateRows.size() == static_cast<size_t>(result.duplicates));
        FUZZ_CHECK(!result.written);
    }
    FUZZ_CHECK(recordList == nullptr);
    return 0;
}
