// tourbook-export --format: the records of a search as CSV or vCards, on
// standard output or in a file that is replaced whole, and the failures of
// either output.
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test runs the built exporter as a separate process on a small database written for that
// test, then compares its exit status, both output streams and the files it leaves with expected
// text. The fixture writes three records and a search that picks two of them, args() puts the
// options under test into a full command line, and runExport() returns the result as a TRun.
// Status 2 means refused arguments and 3 means output that could not be written. The expected CSV
// and vCard texts describe the same two records, so they and the fixture's rows must change
// together.
struct TRun {
    int status = -1; // the exit status, -1 when a signal ended the program
    std::string out;
    std::string err;
};

std::string slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    // The child writes through a copy of the descriptor, and copies share one file offset, so
    // after the run the offset stands at the end of the output. Without this seek the first read
    // would return nothing.
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// Runs tourbook-export with the arguments; standard output goes to a
// temporary file, or to /dev/full when full is set.
TRun runExport(const std::vector<std::string>& args, bool full = false) {
    // mkstemp writes the unique name into this array, so it must be writable; unlink uses the same
    // array at the end.
    char outName[] = "/tmp/tb-fmt-out-XXXXXX";
    char errName[] = "/tmp/tb-fmt-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    // The duplicate lets the parent close child and still read out. Writes to /dev/full fail as on
    // a full disk, and then the temporary file stays empty.
    const int child = full ? open("/dev/full", O_WRONLY) : dup(out);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        // 97 and 98 mark a child that never became the exporter: its input or output did not open,
        // or execv failed. Neither can be mistaken for the statuses 0, 2 and 3 that the tests
        // expect.
        if (in < 0 || child < 0)
            _exit(97);
        dup2(in, 0);
        dup2(child, 1);
        dup2(err, 2);
        // An ignored signal stays ignored across exec, so the default is put back in case the test
        // program was started with SIGPIPE ignored.
        std::signal(SIGPIPE, SIG_DFL);
        std::string exe = TOURBOOK_BINARY_DIR "/tools/tourbook-export";
        std::vector<std::string> copy = args;
        std::vector<char*> argv{exe.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffered output
        // inherited from the test program, which the parent will still run and write itself.
        _exit(98);
    }
    if (child >= 0)
        close(child);
    int status = 0;
    // Waiting before reading works because the output goes to files: with pipes, a child with much
    // to say could block on a full pipe and never end.
    waitpid(pid, &status, 0);
    TRun r;
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.out = slurp(out);
    r.err = slurp(err);
    close(out);
    close(err);
    unlink(outName);
    unlink(errName);
    return r;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> namesIn(const std::string& folder) {
    // A folder that cannot be opened gives an empty list. readdir promises no order, so a
    // comparison with more than one name would need a sort first.
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// Clubs (business type 1) with every field group: a name with a comma and
// characters outside ASCII, a contact with quotes, a ZIP with a leading
// zero, an empty address 2, a record without phone, fax or contact.
const char* const kClubsSearch = "0\r\n1\r\n31\r\nc\r\nc\r\nc\r\nc\r\n"
                                 "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n0\r\n";

// The comma puts the first name in quotes, and the quotes around Bo are doubled inside a quoted
// field. Empty fields keep their commas: Red Hall has four in a row between its ZIP and Club for
// the missing phone, fax and contact.
const char* const kClubsCsv =
    "name,address 1,address 2,city,state,ZIP,phone,fax,contact,business type,music types\r\n"
    "\"Caf\xc3\xa9, \xe2\x82\xacuro\",1 Main St,,Dover,A7,01990,(302) 555-0101,"
    "(302) 555-0102,\"Ann \"\"Bo\"\" Lee\",Club,Pop/Top 40\r\n"
    "Red Hall,2 Side Rd,Suite 4,Laramie,WY,82070,,,,Club,\r\n";

// Here a comma inside a name is escaped with a backslash, while the bare comma in CATEGORIES
// separates two values. In ADR, address 2 comes before the street, as in ";Suite 4;2 Side Rd".
// Properties without a value are left out, so Red Hall has no RELATED or TEL line.
const char* const kClubsVCard = "BEGIN:VCARD\r\n"
                                "VERSION:4.0\r\n"
                                "KIND:org\r\n"
                                "FN:Caf\xc3\xa9\\, \xe2\x82\xacuro\r\n"
                                "ORG:Caf\xc3\xa9\\, \xe2\x82\xacuro\r\n"
                                "RELATED;TYPE=contact;VALUE=text:Ann \"Bo\" Lee\r\n"
                                "ADR;TYPE=work:;;1 Main St;Dover;A7;01990;\r\n"
                                "TEL;VALUE=text;TYPE=work,voice:(302) 555-0101\r\n"
                                "TEL;VALUE=text;TYPE=work,fax:(302) 555-0102\r\n"
                                "CATEGORIES:Club,Pop/Top 40\r\n"
                                "END:VCARD\r\n"
                                "BEGIN:VCARD\r\n"
                                "VERSION:4.0\r\n"
                                "KIND:org\r\n"
                                "FN:Red Hall\r\n"
                                "ORG:Red Hall\r\n"
                                "ADR;TYPE=work:;Suite 4;2 Side Rd;Laramie;WY;82070;\r\n"
                                "CATEGORIES:Club\r\n"
                                "END:VCARD\r\n";

class ExportFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        // The database holds one byte per character, \xe9 and \x80, where the expected outputs
        // hold UTF-8. A hex escape takes in every hex digit after it, so \x80 may be followed by
        // "uro" but not by a letter from a to f. Green Bar has type 2 and must not appear in any
        // output, hence the count of 2 records.
        dir_.writeDatabase({
            "1*Caf\xe9, \x80uro*1 Main St**Dover*7*01990*302*555*0101*302*555*0102*"
            "Ann \"Bo\" Lee*1*",
            "1*Red Hall*2 Side Rd*Suite 4*Laramie*50*82070********0*",
            "2*Green Bar*3 Elm**Dover*7*00000********2*",
        });
        dir_.write("clubs.tbs", kClubsSearch);
    }
    // The search file goes last, after the options, so an option that lacks its value would meet
    // the file name next.
    std::vector<std::string> args(std::vector<std::string> options) const {
        std::vector<std::string> all{"-C", dir_.path()};
        all.insert(all.end(), options.begin(), options.end());
        all.push_back(dir_.file("clubs.tbs"));
        return all;
    }
    TDataDir dir_;
};

TEST_F(ExportFormat, WritesTheRecordsToStandardOutput) {
    struct Case {
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {{"--format", "csv"}, kClubsCsv},
        {{"--format=csv"}, kClubsCsv},
        {{"--format", "vcard"}, kClubsVCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        const TRun r = runExport(args(c.options));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // The count goes to standard error, which leaves standard output with nothing but the
        // records.
        EXPECT_EQ(r.err, "tourbook-export: Wrote 2 records\n");
    }
}

TEST_F(ExportFormat, OutputReplacesTheFileWhole) {
    const std::string folder = dir_.file("out");
    // A folder of its own keeps the database and the search file out of the listings below.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/clubs.csv";
    // A second name for the old file keeps its content: the new file is
    // renamed over the name instead of written into the old one.
    dir_.write("out/clubs.csv", "old content\r\n");
    const std::string keep = dir_.file("kept.csv");
    ASSERT_EQ(link(path.c_str(), keep.c_str()), 0);

    const TRun csv = runExport(args({"--format", "csv", "--output", path}));
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "");
    EXPECT_EQ(csv.err, "tourbook-export: Wrote 2 records\n");
    EXPECT_EQ(dir_.read("out/clubs.csv"), kClubsCsv);
    EXPECT_EQ(dir_.read("kept.csv"), "old content\r\n");
    // The one name left also shows that no temporary file stays behind.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"clubs.csv"});

    // The file is still called clubs.csv but gets vCards: the format follows --format, not the
    // name's ending. This run also covers the spelling with an equals sign and a second
    // replacement.
    const TRun vcard = runExport(args({"--format", "vcard", "--output=" + path}));
    EXPECT_EQ(vcard.status, 0) << vcard.err;
    EXPECT_EQ(dir_.read("out/clubs.csv"), kClubsVCard);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"clubs.csv"});
}

TEST_F(ExportFormat, WrongArgumentsAreRefusedBeforeAnythingIsWritten) {
    const std::string path = dir_.file("never.csv");
    // In order: a workbook without a file to go to, a format name in capitals, an output without a
    // format, and an empty file name. Each row needs at least two entries, because the trace
    // prints the second.
    const std::vector<std::string> wrong[] = {
        {"--format", "xlsx"},
        {"--format", "CSV", "--output", path},
        {"--output", path},
        {"--format", "csv", "--output="},
    };
    for (const auto& options : wrong) {
        SCOPED_TRACE(options[1]);
        const TRun r = runExport(args(options));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("tourbook-export: ")) << r.err;
        EXPECT_NE(r.err.find("Try 'tourbook-export --help'"), std::string::npos);
    }
    // Two of the rows name this path, so its absence shows that the refusal came before the file
    // was made.
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    EXPECT_EQ(runExport(args({"--format", "ods"})).err,
              "tourbook-export: unknown format ods: give csv, vcard or xlsx\n"
              "Try 'tourbook-export --help' for more information.\n");
    EXPECT_EQ(runExport(args({"--format", "xlsx"})).err,
              "tourbook-export: --format xlsx needs --output: a workbook is not written to a "
              "terminal or a pipe\n"
              "Try 'tourbook-export --help' for more information.\n");
    // A missing value is told, not taken from the search file's place.
    EXPECT_EQ(runExport({"-C", dir_.path(), dir_.file("clubs.tbs"), "--format"}).status, 2);
}

TEST_F(ExportFormat, AnOutputThatCannotBeWrittenIsReported) {
    const TRun full = runExport(args({"--format", "csv"}), true);
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.err,
              "tourbook-export: could not write standard output: No space left on device\n");

    const TRun noFolder = runExport(args({"--format", "vcard", "--output", "/no/such/dir/x.vcf"}));
    EXPECT_EQ(noFolder.status, 3);
    EXPECT_TRUE(noFolder.err.starts_with("tourbook-export: ")) << noFolder.err;
    EXPECT_NE(noFolder.err.find("/no/such/dir"), std::string::npos) << noFolder.err;
    // The success message must not appear after a failure, or a script reading it would count the
    // records as saved.
    EXPECT_EQ(noFolder.err.find("Wrote"), std::string::npos);

    // A read-only file is refused and keeps its content.
    dir_.write("locked.csv", "old\r\n");
    // Renaming over a file depends on the rights of its folder, not on the file's own mode, so the
    // rename alone would not protect this file.
    ASSERT_EQ(chmod(dir_.file("locked.csv").c_str(), 0444), 0);
    const TRun locked = runExport(args({"--format", "csv", "--output", dir_.file("locked.csv")}));
    EXPECT_EQ(locked.status, 3);
    EXPECT_NE(locked.err.find("read-only"), std::string::npos) << locked.err;
    EXPECT_EQ(dir_.read("locked.csv"), "old\r\n");
}

TEST_F(ExportFormat, HelpNamesTheOptions) {
    // Help needs neither a data folder nor a search file, and goes to standard output with status
    // 0.
    const TRun help = runExport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--format FORMAT"), std::string::npos);
    EXPECT_NE(help.out.find("--output FILE"), std::string::npos);
}

} // namespace
