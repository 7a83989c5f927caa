// Records in and out of other programs: the CSV export imported back into a
// database without the records, files separated by semicolons or tabs, the
// headers of contact exports, phone numbers as contact services write them,
// names and business types in any letter case.
#include "datastore/database.h"
#include "datastore/record.h"
#include "formats/csvimport.h"
#include "formats/csvreader.h"
#include "formats/importrows.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What one run of a tool left behind. The status stays -1 unless the tool exited by itself, so a
// tool killed by a signal never looks like one that returned 0.
struct TToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    // The tool wrote through a duplicate of this descriptor, and duplicates share one file offset.
    // After the run it stands at the end of the output, so without the seek nothing would be read.
    lseek(fd, 0, SEEK_SET);
    // Bytes are appended by count, so NULs and CR LF pairs arrive unchanged. The loop ends at the
    // end of the file (0) and on an error (-1) alike.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// Runs tools/<tool> with the arguments, its output in temporary files.
TToolRun runTool(const std::string& tool, std::vector<std::string> args) {
    // mkstemp writes the final name over the X's, so both names must be writable arrays; unlink
    // needs the changed names later.
    char outName[] = "/tmp/tb-xchg-out-XXXXXX";
    char errName[] = "/tmp/tb-xchg-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    std::string exe = TOURBOOK_BINARY_DIR "/tools/" + tool;
    const pid_t pid = fork();
    if (pid == 0) {
        // With files instead of pipes the tool never blocks on a full pipe, so the parent can wait
        // for its exit first and read afterwards.
        dup2(out, 1);
        dup2(err, 2);
        // execv wants pointers to writable characters. They point into exe and into args, which is
        // passed by value for that, and both outlive the call. The first entry is the program's
        // own path.
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child without running the test program's
        // exit handlers or flushing its copied buffers, and 98 is a status that no test here
        // expects.
        _exit(98);
    }
    int status = 0;
    // The output is complete only once the child has ended, so the wait must come before both
    // slurp calls.
    waitpid(pid, &status, 0);
    TToolRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    close(out);
    close(err);
    unlink(outName);
    unlink(errName);
    return r;
}

// A search of every record with the given field groups, all delimiters
// commas.
std::string everythingSearch(int includeFlags) {
    // The flags are written in decimal: 0x1F stands in the search file as 31.
    return "0\r\n0\r\n" + std::to_string(includeFlags) +
           "\r\nc\r\nc\r\nc\r\nc\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n0\r\n";
}

// A record's stored fields as one line.
std::string fields(const rec* r) {
    // The fifteen fields come in the order of a database line, with | between them and nothing
    // escaped. An empty text shows as two bars side by side, while state and music types are
    // numbers, so a record without a state shows -1.
    std::ostringstream s;
    s << r->businessType << '|' << r->name << '|' << r->address1 << '|' << r->address2 << '|'
      << r->city << '|' << r->state << '|' << r->zip << '|' << r->phoneArea << '|' << r->phonePrefix
      << '|' << r->phoneNumber << '|' << r->faxArea << '|' << r->faxPrefix << '|' << r->faxNumber
      << '|' << r->contact << '|' << r->musicTypes;
    return s.str();
}

// Walks the global list, so it shows what the last load or in-process import left there, not what
// a tool has since written to disk. Comparing the result also checks the order of the records.
std::vector<std::string> allFields() {
    std::vector<std::string> v;
    for (const rec* r = recordList; r; r = r->next)
        v.push_back(fields(r));
    return v;
}

// Records in name order whose fields a spreadsheet or a careless reader
// would change: leading zeros, a formula, a number in exponent form,
// commas, quotes, blanks at the ends, the Windows character set, no
// state, a fax without an area code.
const std::vector<std::string> kTrickyRecords = {
    "1*=2+3*2 Side Rd*Suite 4, Back*Laramie*50*00501********3*",
    "1*3E5 Lounge*1 Main St**Dover*7*02134*302*555*0101*302*555*0102*Ann \"Bo\" Lee*1*",
    "2*Caf\xe9, \x80uro*12 Elm*Unit \"B\"*Provo*3*84601*801*555*0199****Zo\xeb*65536*",
    "4*Zed Hall* lead blank*trail *Oslo*-1*1234*****555*0100*Bob*6*",
};

} // namespace

TEST(Exchange, TheCsvExportImportsIntoAnotherDatabaseAndExportsTheSameBytes) {
    // Each set has bit 0 and differs in the others: 0x11 adds bit 4, 0x03 bit 1 and 0x05 bit 2.
    // Fields outside the chosen groups are missing from both exports, so the comparison below
    // covers just the exported ones.
    for (int includeFlags : {0x1F, 0x11, 0x03, 0x05}) {
        SCOPED_TRACE(includeFlags);
        TDataDir from;
        from.writeDatabase(kTrickyRecords);
        from.write("all.tbs", everythingSearch(includeFlags));
        // The second database starts without records, so whatever it exports later can have come
        // only through the CSV file.
        TDataDir into;
        into.writeDatabase({});
        into.write("all.tbs", everythingSearch(includeFlags));

        const TToolRun first =
            runTool("tourbook-export", {"-C", from.path(), "--format", "csv", "--output",
                                        from.file("a.csv"), from.file("all.tbs")});
        // An assertion that stops the test, because the import below needs the file this run
        // writes.
        ASSERT_EQ(first.status, 0) << first.err;
        const TToolRun added = runTool("tourbook-import", {"-C", into.path(), from.file("a.csv")});
        EXPECT_EQ(added.status, 0) << added.err;
        EXPECT_EQ(added.out, "4 added, 0 updated, 0 rejected, 0 duplicates\n");
        // Every column is understood.
        EXPECT_EQ(added.err, "");
        const TToolRun second =
            runTool("tourbook-export", {"-C", into.path(), "--format", "csv", "--output",
                                        into.file("b.csv"), into.file("all.tbs")});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(into.read("b.csv"), from.read("a.csv"));

        // Taken after the first import. Importing the same file again must find all four records
        // as duplicates and leave the database file the same byte for byte.
        const std::string database = into.read("data.tbk");
        const TToolRun again = runTool("tourbook-import", {"-C", into.path(), from.file("a.csv")});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, "0 added, 0 updated, 0 rejected, 4 duplicates\n");
        EXPECT_EQ(into.read("data.tbk"), database);
    }
}

TEST(Exchange, TheSeparatorIsTheOneTheHeaderRowUses) {
    struct Case {
        std::string header;
        char detected;
        // Whether each separator would be accepted if it were asked for. It fits when the header
        // holds it outside quotes, and also when the header holds none of the three, as with the
        // single column "name", where nothing contradicts the choice.
        bool commaFits, semicolonFits, tabFits;
    } cases[] = {
        {"name,city\r\nA;B,C\r\n", ',', true, false, false},
        {"name;city;ZIP\r\nA,B;C;D\r\n", ';', false, true, false},
        {"name\tcity\r\n", '\t', false, false, true},
        // A separator in quotes or on a later line does not count.
        {"\"Name, Inc\";City\r\n", ';', false, true, false},
        {"name\r\nA,B;C\tD\r\n", ',', true, true, true},
        {"\xEF\xBB\xBF\r\n\r\nname;city", ';', false, true, false},
        // The one that stands most often; another the header holds fits.
        {"name;address, line 1;city", ';', true, true, false},
        {"", ',', true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const char* data = c.header.data();
        const size_t size = c.header.size();
        EXPECT_EQ(detectCsvSeparator(data, size), c.detected);
        EXPECT_EQ(csvSeparatorFitsHeader(data, size, ','), c.commaFits);
        EXPECT_EQ(csvSeparatorFitsHeader(data, size, ';'), c.semicolonFits);
        EXPECT_EQ(csvSeparatorFitsHeader(data, size, '\t'), c.tabFits);
    }
}

TEST(Exchange, SeparatorsOnTheCommandLine) {
    TDataDir dir;
    dir.writeDatabase({});
    // The quoted name holds the separator itself, and the ZIP starts with a zero that reading it
    // as a number would lose.
    dir.write("semi.csv", "Name;Type;Music;ZIP\r\n\"Harbor; Bar\";Club;Ska;02134\r\n");
    dir.write("tab.csv", "Name\tType\tMusic\r\nHarbor\tClub\tSka\r\n");
    struct Case {
        const char* file;
        // A tab can be given in two ways: "\\t" reaches the tool as a backslash and a t, while
        // "--separator=\t" carries a real tab character.
        std::vector<std::string> options;
        int status;
        const char* says;
    } cases[] = {
        {"semi.csv", {}, 0, "1 added"},
        {"semi.csv", {"--separator", ";"}, 0, "1 added"},
        {"tab.csv", {"--separator", "\\t"}, 0, "1 added"},
        {"tab.csv", {"--separator=\t"}, 0, "1 added"},
        {"semi.csv",
         {"--separator", ","},
         2,
         "the header row is not separated by \",\" but by \";\""},
        {"tab.csv", {"--separator", "|"}, 2, "--separator needs ',', ';' or '\\t', not \"|\""},
        {"tab.csv", {"--separator", ";;"}, 2, "--separator needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.options.empty() ? "" : c.options.back()));
        // The dry run keeps the database empty between cases. Without it the first import would
        // store Harbor and the later ones could no longer report "1 added".
        std::vector<std::string> args = {"-C", dir.path(), "--dry-run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir.file(c.file));
        const TToolRun r = runTool("tourbook-import", args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The summary goes to standard output and the complaints to standard error, so the text is
        // looked for in both joined together.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    // The field that holds the separator in quotes is one field.
    const TToolRun stored = runTool("tourbook-import", {"-C", dir.path(), dir.file("semi.csv")});
    EXPECT_EQ(stored.status, 0) << stored.err;
    dir.load();
    // Club became type 1 and Ska 1024, the missing state column gave -1, and the ZIP kept its
    // leading zero.
    EXPECT_EQ(allFields(), std::vector<std::string>{"1|Harbor; Bar||||-1|02134||||||||1024"});
}

TEST(Exchange, TheHeadersOfContactExportsAndTheDefaultTypes) {
    struct Case {
        const char* name;
        std::string csv;
        // The record stored once the defaults are given. In the first case A7 becomes state 7 and
        // "+1 302-555-0101" becomes 302, 555, 0101. In the second, the organization gives the
        // record's name and the Name column gives the contact.
        std::string record;
        // The notice about columns that match no field, listed in the order of the header.
        std::string leftOut;
    } cases[] = {
        {"mail program",
         "Title,First Name,Last Name,Company,Business Street,Business Street 2,Business City,"
         "Business State,Business Postal Code,Business Phone,Business Fax,E-mail Address\r\n"
         ",Ann,Lee,Harbor,1 Dock St,Pier 4,Dover,A7,02134,+1 302-555-0101,1-302-555-0102,"
         "ann@example.org\r\n",
         "1|Harbor|1 Dock St|Pier 4|Dover|7|02134|302|555|0101|302|555|0102||1025",
         "4 columns not imported: Title, First Name, Last Name, E-mail Address"},
        {"web service",
         "Name,Given Name,Organization 1 - Name,Address 1 - Street,Address 1 - Extended Address,"
         "Address 1 - City,Address 1 - Region,Address 1 - Postal Code,Phone 1 - Type,"
         "Phone 1 - Value\r\n"
         "Bob Ray,Bob,Red Hall,2 Side Rd,Suite 4,Laramie,WY,82070,Work,+1 (608) 555 0190\r\n",
         "1|Red Hall|2 Side Rd|Suite 4|Laramie|50|82070|608|555|0190||||Bob Ray|1025",
         "2 columns not imported: Given Name, Phone 1 - Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataDir dir;
        dir.writeDatabase({});
        dir.write("contacts.csv", c.csv);
        const std::string file = dir.file("contacts.csv");
        // Without the defaults the row is rejected, and the reason names
        // the option.
        const TToolRun without = runTool("tourbook-import", {"-C", dir.path(), "--dry-run", file});
        EXPECT_EQ(without.status, 0) << without.err;
        EXPECT_EQ(without.out, "0 added, 0 updated, 1 rejected, 0 duplicates\n");
        EXPECT_NE(without.err.find("line 2: invalid business type: the row has none (give one "
                                   "with --type)"),
                  std::string::npos)
            << without.err;
        // With the type supplied, the row gets as far as the check for music types and is rejected
        // there instead.
        const TToolRun noMusic =
            runTool("tourbook-import", {"-C", dir.path(), "--dry-run", "--type", "club", file});
        EXPECT_NE(noMusic.err.find("line 2: no music types specified: the row has none (give "
                                   "them with --music)"),
                  std::string::npos)
            << noMusic.err;

        // The default type is accepted in the plural and in capitals, and the music list is split
        // at the semicolon. Pop/Top 40 is 1 and Ska 1024, which makes the 1025 in the expected
        // records.
        const TToolRun run = runTool("tourbook-import", {"-C", dir.path(), "--type", "CLUBS",
                                                         "--music", "Pop/Top 40;Ska", file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "1 added, 0 updated, 0 rejected, 0 duplicates\n");
        // Compared whole, so any further warning on standard error fails the test.
        EXPECT_EQ(run.err, "tourbook-import: " + file + ": " + c.leftOut + "\n");
        dir.load();
        EXPECT_EQ(allFields(), std::vector<std::string>{c.record});
    }
    TDataDir dir;
    dir.write("contacts.csv", "Company\r\nHarbor\r\n");
    // Unknown names in the options are usage errors with status 2, not rejected rows, and the
    // message must repeat the name. The first pair spells out its type so that the second can be
    // plain braces.
    for (const auto& [option, value] : {std::pair{"--type", "Zoo"}, {"--music", "Polka"}}) {
        const TToolRun r =
            runTool("tourbook-import", {"-C", dir.path(), option, value, dir.file("contacts.csv")});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.err.find(value), std::string::npos) << r.err;
    }
}

TEST(Exchange, PhoneNumbersAsContactServicesWriteThem) {
    struct Case {
        const char* text;
        // Whether the text is accepted. A leading 1 or +1 is dropped, and an area code may stand
        // alone, as in "(615) -". Other country codes, missing digits and a last part split in two
        // are refused.
        bool read;
        const char *area, *prefix, *number;
    } cases[] = {
        {"(615) 555-0123", true, "615", "555", "0123"},
        {"555-0123", true, "", "555", "0123"},
        {"(615) -", true, "615", "", ""},
        {"+1 608-555-0190", true, "608", "555", "0190"},
        {"1-608-555-0190", true, "608", "555", "0190"},
        {"608.555.0190", true, "608", "555", "0190"},
        {"+1 (608) 555 0190", true, "608", "555", "0190"},
        {"+1(608)555-0190", true, "608", "555", "0190"},
        {"+1.608.555.0190", true, "608", "555", "0190"},
        {"16085550190", true, "608", "555", "0190"},
        {"(608) 555.0190", true, "608", "555", "0190"},
        {"+44 20 7946 0958", false, "", "", ""},
        {"+1 608 555", false, "", "", ""},
        {"+2 608-555-0190", false, "", "", ""},
        {"(608) 555 01 90", false, "", "", ""},
        {"call me", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string area, prefix, number;
        ASSERT_EQ(splitPhoneText(c.text, area, prefix, number), c.read);
        // The parts are compared only for accepted texts; what a refused text leaves in them is
        // not checked.
        if (c.read) {
            EXPECT_EQ(area, c.area);
            EXPECT_EQ(prefix, c.prefix);
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST(Exchange, NamesAndBusinessTypesInAnyLetterCase) {
    TDataDir dir;
    // Adds a type after the fixture's own; the Gold row below shows that it gets number 5. The
    // byte E9 is the accented e of the Windows character set, in which the tables are stored.
    dir.write("types.tbk", std::string(kFixtureTypes) + "Caf\xe9\r\n");
    dir.writeDatabase({"1*Caf\xe9 Static*1 Main St**Dover*7*02134*615*555*0100*****1*"});
    dir.load();
    TImportResult result;
    TFailure failure;
    // The CSV text is UTF-8, where C3 89 is the capital accented E. To match the stored names, the
    // import has to convert the character set as well as ignore the letter case.
    const std::string csv = "name,phone,city,business type,music types\r\n"
                            "CAF\xc3\x89 STATIC,(615) 555-0100,Elsewhere,Club,Ska\r\n"
                            "Blue,,,club,Ska\r\n"
                            "Green,,,Clubs,Ska\r\n"
                            "Red,,,RADIO STATIONS,Ska\r\n"
                            "Gold,,,CAF\xc3\x89S,Ska\r\n"
                            "Grey,,,Clubz,Ska\r\n";
    // This import runs inside the test program, so allFields sees the new records without another
    // load.
    ASSERT_EQ(importCsvText(csv, {}, result, &failure), 1) << failure.text();
    // Six rows: Blue, Green, Red and Gold are added, Clubz is no known type, and the first row is
    // a duplicate by name and phone although its city differs.
    EXPECT_EQ(result.summary(), "4 added, 0 updated, 1 rejected, 1 duplicates");
    ASSERT_EQ(result.rejectedRows.size(), 1u);
    EXPECT_EQ(result.rejectedRows[0].reason, "invalid business type \"Clubz\"");
    const std::string cafe = "1|Caf\xe9 Static|1 Main St||Dover|7|02134|615|555|0100|||||1";
    // The list is in name order, not in the order of the rows, and the duplicate left the stored
    // city Dover as it was.
    EXPECT_EQ(allFields(), (std::vector<std::string>{
                               "1|Blue||||-1|||||||||1024", cafe, "5|Gold||||-1|||||||||1024",
                               "1|Green||||-1|||||||||1024", "3|Red||||-1|||||||||1024"}));
}
