// An import large enough to be read, checked and merged on several threads
// gives what it gives on one: the same counts, rejected and duplicate rows
// with their lines, records in the same order and the same files.
#include "formats/csvimport.h"

#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "support/fixture.h"
#include "tools/gendata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kShipped = std::string(TOURBOOK_SOURCE_DIR) + "/data";

std::string shippedFile(const char* name) {
    std::ifstream in(kShipped + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a CSV text without its header; none of the generated
// fields holds a line break.
std::vector<std::string> csvLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = text.find("\r\n") + 2;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

struct TOutcome {
    std::string summary;
    std::vector<std::string> rows; // rejected and duplicate rows: line, reason
    std::vector<std::string> records;
    std::string file, backup;

    bool operator==(const TOutcome&) const = default;
};

std::string recordText(const rec* r) {
    std::ostringstream s;
    s << r->businessType << '|' << r->name << '|' << r->address1 << '|' << r->address2 << '|'
      << r->city << '|' << r->state << '|' << r->zip << '|' << r->phoneArea << r->phonePrefix
      << r->phoneNumber << '|' << r->faxArea << r->faxPrefix << r->faxNumber << '|' << r->contact
      << '|' << r->musicTypes;
    return s.str();
}

} // namespace

TEST(CsvImportThreads, ManyRowsGiveTheSameOutcomeOnOneThreadAndOnSeveral) {
    TDataDir dir;
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
        dir.write(name, shippedFile(name));
    ASSERT_EQ(loadReferenceTables(), 1);
    // The rows: businesses of another seed, every tenth record of the
    // database again (duplicates), and rows that break the format or a
    // check, with empty lines and quoted line breaks that move the lines.
    gendata::generateDatabase(8, 21000);
    const std::vector<std::string> fresh = csvLines(buildCsvText(0x1F, true));
    gendata::generateDatabase(7, 70000);
    const std::string text = buildCsvText(0x1F, true);
    const std::vector<std::string> old = csvLines(text);
    ASSERT_EQ(writeDatabase(), 1);
    const std::string database = dir.read("data.tbk");
    std::string csv = text.substr(0, text.find("\r\n") + 2);
    for (size_t i = 0; i < fresh.size(); ++i) {
        csv += fresh[i] + "\r\n";
        if (i % 10 == 0)
            csv += old[i * 3] + "\r\n";
        if (i % 997 == 0)
            csv += "\"Two\r\nLines\",Club,Jazz\r\n\r\n";
        if (i % 1499 == 0)
            csv += "Odd,Nightclub,Jazz\r\n\"open\"x,Club\r\n";
    }

    TOutcome outcomes[2];
    for (bool update : {false, true}) {
        for (unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::to_string(threads) + (update ? " threads, updating" : " threads"));
            dir.write("data.tbk", database);
            dir.remove(kDatabaseBackupName);
            ASSERT_EQ(readDatabase(), 1);
            parallel::setThreadCount(threads);
            TImportOptions options;
            options.update = update;
            TImportResult result;
            ASSERT_EQ(importCsvText(csv, options, result), 1);
            TOutcome& o = outcomes[threads == 1 ? 0 : 1];
            o = TOutcome{};
            o.summary = result.summary();
            for (const auto* list : {&result.rejectedRows, &result.duplicateRows}) {
                for (const TImportRow& row : *list)
                    o.rows.push_back(std::to_string(row.line) + " " + row.reason);
            }
            for (const rec* r = recordList; r; r = r->next)
                o.records.push_back(recordText(r));
            o.file = dir.read("data.tbk");
            o.backup = dir.read(kDatabaseBackupName);
        }
        parallel::setThreadCount(0);
        EXPECT_EQ(outcomes[1].summary, outcomes[0].summary);
        EXPECT_EQ(outcomes[1].rows, outcomes[0].rows);
        EXPECT_TRUE(outcomes[1] == outcomes[0]);
        EXPECT_EQ(outcomes[0].backup, database);
        // Duplicates are listed unless they update.
        EXPECT_GT(outcomes[0].rows.size(), update ? 40u : 2000u) << outcomes[0].summary;
        EXPECT_GT(outcomes[0].records.size(), 90000u);
    }
}
