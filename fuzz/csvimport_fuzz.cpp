// The CSV reader and the import on arbitrary bytes, as a dry run into an
// empty database with the shipped reference tables. The first byte
// chooses update or skip for duplicates. Every field the reader gives
// stays within its limit, every row is counted once (added, updated,
// rejected or a duplicate), and a dry run changes no record.
#include "fuzzsupport.h"

#include "datastore/record.h"
#include "search/csvimport.h"
#include "search/csvreader.h"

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
    TCsvReader reader(text.data(), text.size());
    for (TCsvRow row; reader.next(row); ++rows) {
        FUZZ_CHECK(row.fields.size() <= TCsvReader::kMaxFields);
        for (const std::string& field : row.fields)
            FUZZ_CHECK(field.size() <= TCsvReader::kMaxFieldBytes);
    }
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
