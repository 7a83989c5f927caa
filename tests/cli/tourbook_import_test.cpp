// Importing records from CSV: the rows rejected with their reasons, the
// duplicates skipped or updated, the merge in name order, a dry run and a
// failed write that leave the database file as it was, a round trip
// through the CSV export, and tourbook-import run as a program.
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "formats/csvimport.h"
#include "search/clipboardexport.h"
#include "support/childprocess.h"
#include "support/fixture.h"
#include "tools/gendata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A record's stored fields as one line, to compare records.
std::string fields(const rec* r) {
    // Empty fields still get their bar, so a value's place in the line tells its field.
    // "1|Delta|||Dover|3||302|555|0142||||Dee|192" has both address lines, the zip and the three
    // fax parts empty.
    std::ostringstream s;
    s << r->businessType << '|' << r->name << '|' << r->address1 << '|' << r->address2 << '|'
      << r->city << '|' << r->state << '|' << r->zip << '|' << r->phoneArea << '|' << r->phonePrefix
      << '|' << r->phoneNumber << '|' << r->faxArea << '|' << r->faxPrefix << '|' << r->faxNumber
      << '|' << r->contact << '|' << r->musicTypes;
    return s.str();
}

// Copies the names in link order, so a comparison checks the order of the list as well as its
// content. The copies outlive a reload of the list.
std::vector<std::string> names() {
    std::vector<std::string> v;
    for (const rec* r = recordList; r; r = r->next)
        v.push_back(r->name);
    return v;
}

// The match is exact, case included, and the first one wins. Null means that no record has the
// name.
const rec* find(const char* name) {
    for (const rec* r = recordList; r; r = r->next) {
        if (!std::strcmp(r->name, name))
            return r;
    }
    return nullptr;
}

// A database line: type, name, city, state, phone parts, contact, music.
std::string line(int type, const std::string& name, const std::string& city, int state,
                 const std::string& area, const std::string& prefix, const std::string& number,
                 const std::string& contact, long music) {
    // The address and zip are fixed; the second address line and the three fax parts stay empty.
    // The first record of the fixture becomes "1*Alpha*1 Main
    // St**Xville*1*12345*615*555*0100****Ann*1*".
    return std::to_string(type) + "*" + name + "*1 Main St**" + city + "*" + std::to_string(state) +
           "*12345*" + area + "*" + prefix + "*" + number + "****" + contact + "*" +
           std::to_string(music) + "*";
}

// Cuts the first 7 characters without looking at them, so it is only for messages that start with
// "Error:" and a line end. The reasons of rejected rows carry the rest alone.
std::string withoutError(const std::string& message) {
    return message.substr(std::string("Error:\n").size());
}

struct TProgramRun {
    // Stays -1 when a signal ended the program, which no exit status can equal.
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps "\r\n" as it is in the file, which the byte-for-byte comparisons need. A file
// that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output goes to temporary files and not to pipes, so the child cannot block on a full pipe while
// the parent waits for it to end. The child keeps the working directory of the tests, so callers
// pass full paths.
TProgramRun runImport(const std::vector<std::string>& args) {
    // mkstemp writes the chosen name over the X's, so these must be writable arrays. The names are
    // needed again for reading and unlinking.
    char outName[] = "/tmp/tbi-out-XXXXXX";
    char errName[] = "/tmp/tbi-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string exe = TOURBOOK_BINARY_DIR "/tools/tourbook-import";
        argv.push_back(exe.data());
        // execv wants pointers to mutable characters and args is const, hence the copies. The
        // vector must not grow once argv points into its strings.
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers that the child inherited from the test process.
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    close(err);
    TProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read by name only after the child has ended, so the output is complete. The files are
    // unlinked after this.
    run.out = readAll(outName);
    run.err = readAll(errName);
    unlink(outName);
    unlink(errName);
    return run;
}

class ImportTest : public ::testing::Test {
  protected:
    // Each test starts with the same three records, in name order, both in the file and in the
    // list. The file is written first because the load reads it.
    void SetUp() override {
        dir_.writeDatabase({
            line(1, "Alpha", "Xville", 1, "615", "555", "0100", "Ann", 1),
            line(1, "Beta", "Yton", 2, "", "", "", "Bob", 2),
            line(3, "Gamma", "Zburg", 50, "212", "555", "0111", "", 4),
        });
        dir_.load();
    }
    TDataDir dir_;
};

} // namespace

TEST_F(ImportTest, RejectedRowsWithTheirLinesAndReasons) {
    // One character more than the 49 that a name may have.
    const std::string longName(50, 'N');
    const std::string text =
        "name,business type,music types,state,city,phone,contact\r\n"
        "Delta,Club,Jazz; Blues,A3,Dover,(302) 555-0142,Dee\r\n" // line 2: taken
        "Clubless,Clubb,Jazz,A3,,,\r\n"                          // 3
        "Lower,Club,Jazz,a3,,,\r\n"                              // 4
        "Silent,Club,,A3,,,\r\n"                                 // 5
        "Polka Palace,Club,Polka,A3,,,\r\n"                      // 6
        ",Club,Jazz,A3,,,\r\n"                                   // 7
        + longName +
        ",Club,Jazz,,,,\r\n"                    // 8
        "Star,Club,Jazz,,Dover*,,\r\n"          // 9
        "Tab,Club,Jazz,,,,\"Dee\tDee\"\r\n"     // 10
        "Arrow \xE2\x86\x92,Club,Jazz,,,,\r\n"  // 11
        "Callme,Club,Jazz,,,call me,\r\n"       // 12
        "Wide,Club,Jazz,,,(6155) 555-0123,\r\n" // 13
        "\"Two\r\nLines\",Club,Jazz,,,,\r\n"    // 14 and 15
        "Open,Club,Jazz,,,,\"never closed\r\n"; // 16
    TImportResult result;
    TFailure failure;
    // Rejected rows do not make the import fail: it still returns 1 and stores the valid row.
    ASSERT_EQ(importCsvText(text, {}, result, &failure), 1) << failure.text();
    struct TExpected {
        long line;
        std::string reason;
    };
    const std::vector<TExpected> expected = {
        {3, "invalid business type \"Clubb\""},
        {4, "invalid state abbreviation \"a3\""},
        {5, "no music types specified: the row has none (give them with --music)"},
        {6, "unknown music type \"Polka\""},
        {7, "no name"},
        {8, "the Name field \"" + longName + "\" is longer than 49 characters"},
        {9, withoutError(unstorableCharacterMessage(kEntryCity))},
        {10, withoutError(unstorableCharacterMessage(kEntryContact))},
        {11, withoutError(unstorableCharacterMessage(kEntryName))},
        {12, "the phone number \"call me\" cannot be read as area code, exchange and line "
             "number"},
        {13, "the Phone field \"6155\" is longer than 3 characters"},
        {14, withoutError(unstorableCharacterMessage(kEntryName))},
        {16, "a quoted field does not end"},
    };
    // An assertion that stops the test, because the loop below indexes the rejected rows by the
    // size of the expected list.
    ASSERT_EQ(result.rejectedRows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.rejectedRows[i].line, expected[i].line);
        EXPECT_EQ(result.rejectedRows[i].reason, expected[i].reason) << "line " << expected[i].line;
    }
    EXPECT_EQ(result.summary(), "1 added, 0 updated, 13 rejected, 0 duplicates");
    // Only the valid row is stored, in name order.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    // The phone "(302) 555-0142" is split into its three parts, and A3 is stored as state 3. Jazz
    // and Blues together make 192, which is 128 + 64.
    EXPECT_EQ(fields(find("Delta")), "1|Delta|||Dover|3||302|555|0142||||Dee|192");
    // The file holds what the list holds, and the old file is kept.
    const std::vector<std::string> stored = names();
    // The names are copied before readDatabase replaces the list with what the file holds.
    EXPECT_NE(dir_.read("data.tbk.bak"), dir_.read("data.tbk"));
    readDatabase();
    EXPECT_EQ(names(), stored);
}

TEST_F(ImportTest, DuplicatesAreSkippedOrUpdate) {
    const std::string text = "Company,Telephone,Town,ST,Contact Person,Type,Music\r\n"
                             "ALPHA,(615) 555-0100,Elsewhere,A9,Al,Club,Pop/Top 40\r\n" // 2
                             "beta,,YTON,A2,Bea,Club,Rap\r\n"                           // 3
                             "Alpha,(615) 555-0999,Newtown,A4,,Club,Rap\r\n"            // 4: new
                             "alpha,,newtown,A4,Second,Club,Rap\r\n"                    // 5
                             "Epsilon,,,,,Agency,Ska\r\n";                              // 6: new
    const std::string before = dir_.read("data.tbk");
    TImportResult skipped;
    TImportOptions options;
    options.dryRun = true;
    ASSERT_EQ(importCsvText(text, options, skipped), 1);
    EXPECT_EQ(skipped.summary(), "2 added, 0 updated, 0 rejected, 3 duplicates");
    ASSERT_EQ(skipped.duplicateRows.size(), 3u);
    EXPECT_EQ(skipped.duplicateRows[0].line, 2);
    EXPECT_EQ(skipped.duplicateRows[0].reason, "duplicate of the record \"Alpha\" of the database");
    EXPECT_EQ(skipped.duplicateRows[1].reason, "duplicate of the record \"Beta\" of the database");
    EXPECT_EQ(skipped.duplicateRows[2].reason, "duplicate of \"Alpha\" on line 4");
    // A dry run changes nothing at all.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(dir_.read("data.tbk"), before);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("data.tbk.bak")));

    TImportResult updated;
    // Clears dryRun before update is set, so this second import of the same text really writes.
    options = {};
    options.update = true;
    ASSERT_EQ(importCsvText(text, options, updated), 1);
    EXPECT_EQ(updated.summary(), "2 added, 3 updated, 0 rejected, 0 duplicates");
    // The updated records take the row's fields and keep those it has no
    // column for; the new "Alpha" (updated by line 5 to "alpha") goes
    // before the one already there, as the editor inserts it.
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "ALPHA", "beta", "Epsilon", "Gamma"}));
    // ALPHA keeps the address and zip, for which the CSV has no column, and takes the city, state
    // and contact of the row.
    EXPECT_EQ(fields(recordList->next),
              "1|ALPHA|1 Main St||Elsewhere|9|12345|615|555|0100||||Al|1");
    EXPECT_EQ(fields(recordList), "1|alpha|||newtown|4||||||||Second|8192");
    EXPECT_EQ(dir_.read("data.tbk.bak"), before);
}

// Every new line in the database has 15 stars and a name of at least 14 characters, so 200 of them
// take over 5800 bytes, past the limit of 4096 set below.
TEST_F(ImportTest, AFailedWriteLeavesTheFileAndTheRecords) {
    std::string text = "name,business type,music types\r\n";
    for (int i = 0; i < 200; ++i)
        text += "New Business " + std::to_string(i) + ",Club,Jazz\r\n";
    const std::string before = dir_.read("data.tbk");
    // The limit holds for a whole process and its hard value is lowered too, so it is set in a
    // child and the tests that follow are not bound by it.
    const std::string result = inChild([&] {
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TImportResult imported;
        TFailure failure;
        const int ok = importCsvText(text, {}, imported, &failure);
        // The count is taken in the child, because the changed list exists only in its memory. The
        // 3 expected below means that the 200 new records are out of the list again after the
        // failed write.
        return outcome(ok, failure) + " " + std::to_string(names().size());
    });
    EXPECT_EQ(result, "0 write " + std::to_string(EFBIG) + " 3");
    EXPECT_EQ(dir_.read("data.tbk"), before);
}

TEST(ImportRoundTrip, ExportedRecordsImportAsTheSameRecords) {
    TDataDir dir;
    // The shipped reference tables are copied in place of a fixture's, and no database file exists
    // until the test writes one.
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
        dir.write(name, readAll(std::string(TOURBOOK_SOURCE_DIR) + "/data/" + name));
    ASSERT_EQ(loadReferenceTables(), 1);
    gendata::generateDatabase(5, 600);
    // Records that the import would take for duplicates of earlier ones
    // are left out of the export.
    std::set<std::string> seen;
    // Gathered first and removed after the loop, since releasing a record during the walk would
    // take away the next pointer that the walk needs.
    std::vector<rec*> doubles;
    for (rec* r = recordList; r; r = r->next) {
        // Only a to z are raised, by 0x20, as from 0x61 to 0x41; other bytes stay as they are.
        std::string upper = r->name;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
        std::string city = r->city;
        for (char& c : city)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
        const std::string phone =
            std::string(r->phoneArea) + "|" + r->phonePrefix + "|" + r->phoneNumber;
        // Follows the two rules of the import: same name and phone, or same name, city and state.
        // "||" is a phone with three empty parts and matches nothing. '#' and '@' keep the two
        // kinds of key apart in one set. The lookup comes before the inserts, or each record would
        // match itself.
        const bool twice = (phone != "||" && seen.count(upper + "#" + phone)) ||
                           seen.count(upper + "@" + city + "@" + std::to_string(r->state));
        if (phone != "||")
            seen.insert(upper + "#" + phone);
        seen.insert(upper + "@" + city + "@" + std::to_string(r->state));
        if (twice)
            doubles.push_back(r);
    }
    for (rec* r : doubles) {
        // Unlinked before it is released, so that the list does not lead to a released record.
        unlinkRecord(r);
        releaseRecord(r);
    }
    // Selects the whole list, because the records compared below are all those in it.
    selectAll();
    std::vector<std::string> exported;
    for (const rec* r = recordList; r; r = r->next)
        exported.push_back(fields(r));
    // Guards against a round trip that proves little because too many of the 600 records were left
    // out.
    ASSERT_GT(exported.size(), 500u);
    const std::string csv = buildCsvText(0x1F, true);

    // The CSV text is already built, so the records can go. Writing the empty list gives the
    // import a database with nothing that a row could duplicate.
    freeAllRecords();
    ASSERT_EQ(writeDatabase(), 1);
    TImportResult result;
    TFailure failure;
    ASSERT_EQ(importCsvText(csv, {}, result, &failure), 1) << failure.text();
    EXPECT_EQ(result.summary(),
              std::to_string(exported.size()) + " added, 0 updated, 0 rejected, 0 duplicates");
    readDatabase();
    std::vector<std::string> imported;
    for (const rec* r = recordList; r; r = r->next) {
        imported.push_back(fields(r));
        if (r->next) {
            // A result of 1 would mean that a record sorts after the one that follows it. Equal
            // names may stand next to each other.
            EXPECT_NE(stringCompare(r->name, r->next->name), 1) << r->name;
        }
    }
    // Records of equal name may come back in another order, because an insertion puts the new one
    // before those already there. Both sides are therefore sorted, and the order in the file is
    // checked by the loop above.
    std::sort(exported.begin(), exported.end());
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(imported, exported);
}

TEST_F(ImportTest, TheProgramTellsRowsWritesTheRejectedAndKeepsTheBackup) {
    dir_.write("list.csv", "Name,Kind,Genres,Where,ST\r\n"
                           "Omega,Promoter,Ska,Oslo,\r\n"
                           "Bad,Clubb,Ska,Oslo,\r\n"
                           "alpha,Club,Pop/Top 40,xville,A1\r\n");
    const std::string before = dir_.read("data.tbk");

    // A column can be mapped by its title or by its number counted from 1, so 4 is "Where".
    TProgramRun dry = runImport({"-C", dir_.path(), "--map", "Kind=business type", "--map",
                                 "4=city", "--dry-run", dir_.file("list.csv")});
    // A rejected row is reported on standard error but does not change the exit status.
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "1 added, 0 updated, 1 rejected, 1 duplicates\n");
    EXPECT_NE(dry.err.find("tourbook-import: " + dir_.file("list.csv") +
                           " line 3: invalid business type \"Clubb\""),
              std::string::npos)
        << dry.err;
    EXPECT_EQ(dir_.read("data.tbk"), before);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("list.rejected.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("data.tbk.bak")));

    // The same import without the dry run. It also covers --map joined to its value by '=', where
    // only the first '=' separates the option from the mapping.
    TProgramRun run = runImport(
        {"-C", dir_.path(), "--map=Kind=business type", "--map", "4=city", dir_.file("list.csv")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 added, 0 updated, 1 rejected, 1 duplicates\n");
    // The line number and the reason are put before the row's own columns. The quotes inside the
    // reason are doubled, as CSV requires.
    EXPECT_EQ(dir_.read("list.rejected.csv"),
              "line,reason,Name,Kind,Genres,Where,ST\r\n"
              "3,\"invalid business type \"\"Clubb\"\"\",Bad,Clubb,Ska,Oslo,\r\n");
    EXPECT_EQ(dir_.read("data.tbk.bak"), before);
    // The program wrote the file in another process, so the list held here is still the old one
    // until it is read again.
    readDatabase();
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Omega"}));

    struct TFailingRun {
        const char* name;
        std::vector<std::string> args;
        int status;
        // A part of the expected message, looked for anywhere in standard error.
        const char* message;
    };
    // Status 2 stands for arguments or a CSV file that cannot be used, status 1 for data files
    // that are not found.
    const TFailingRun failing[] = {
        {"no file", {"-C", dir_.path()}, 2, "tourbook-import: no CSV file given"},
        {"unknown option", {"--colour"}, 2, "tourbook-import: unknown option --colour"},
        {"missing file",
         {"-C", dir_.path(), dir_.file("none.csv")},
         2,
         "tourbook-import: cannot open"},
        {"bad mapping",
         {"-C", dir_.path(), "--map", "Nowhere=city", dir_.file("list.csv")},
         2,
         "the file has no column \"Nowhere\""},
        {"no data files",
         {"-C", dir_.file("missing"), dir_.file("list.csv")},
         1,
         "tourbook-import: Could not find"},
    };
    for (const TFailingRun& f : failing) {
        const TProgramRun r = runImport(f.args);
        EXPECT_EQ(r.status, f.status) << f.name << ": " << r.err;
        EXPECT_NE(r.err.find(f.message), std::string::npos) << f.name << ": " << r.err;
        // No summary may appear on standard output when the run failed.
        EXPECT_EQ(r.out, "") << f.name;
    }
    const TProgramRun help = runImport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
}

TEST_F(ImportTest, RejectedRowsThatCannotBeWrittenLeaveTheDatabaseAsItWas) {
    dir_.write("list.csv", "name,business type,music types,city\r\n"
                           "Omega,Promoter,Ska,Oslo\r\n"
                           "Bad,Clubb,Ska,Oslo\r\n");
    // A folder where the file of rejected rows would go.
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file("list.rejected.csv")));
    const std::string before = dir_.read("data.tbk");
    const TProgramRun run = runImport({"-C", dir_.path(), dir_.file("list.csv")});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("the database was not changed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("list.rejected.csv"), std::string::npos) << run.err;
    EXPECT_EQ(dir_.read("data.tbk"), before);
    // With no backup and an unchanged file, the failure over the rejected rows must have stopped
    // the run before the database was replaced.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("data.tbk.bak")));
}

TEST_F(ImportTest, NewRecordsStandWhereTheEditorWouldInsertThemOneByOne) {
    // Names before, between and after the records, equal to them in all
    // but case, and equal to each other.
    const std::vector<std::string> rows = {"zeta",  "ALPHA", "beta", "0 first", "Beta",  "alpha",
                                           "Gamma", "delta", "Zeta", "zeta",    " space"};
    // Each in a city of its own, so that none is a duplicate.
    std::string text = "name,business type,music types,city\r\n";
    // The rows have no phone, so only name, city and state could make them duplicates, and the
    // numbered cities rule that out even for the repeated "zeta".
    for (size_t i = 0; i < rows.size(); ++i)
        text += rows[i] + ",Club,Jazz,City " + std::to_string(i) + "\r\n";
    std::vector<std::string> expected;
    {
        // The same names put in by the editor's insertion, one after another.
        for (const std::string& name : rows) {
            rec* r = allocateRecord();
            initRecord(r);
            // The name must be set before the insertion, which finds the place by it. The other
            // fields stay as initRecord left them, since only names are compared.
            COPY_FIELD(r->name, name.c_str());
            insertRecordInNameOrder(r);
        }
        expected = names();
        // The insertions were never written to the file, so reading it again brings back the three
        // original records for the import to start from.
        ASSERT_EQ(readDatabase(), 1);
    }
    TImportResult result;
    ASSERT_EQ(importCsvText(text, {}, result), 1);
    EXPECT_EQ(result.added, static_cast<int32_t>(rows.size()));
    // The comparison is exact in case, so it also shows the order among names that differ only in
    // case, such as "Beta" and "beta".
    EXPECT_EQ(names(), expected);
}
