// tourbook-dedupe run as a program: the groups on standard output and in a
// file, the dismissed groups left out unless --all, the database left as it
// was, and the exit statuses.
#include "datastore/dismissedduplicates.h"
#include "datastore/duplicatefinder.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// runDedupe fills this with a braced list, so the order of the members matters.
struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The state folder is passed in so that the tool reads the dismissed groups of the test and not
// those of the user running it.
TRun runDedupe(const std::vector<std::string>& args, const std::string& stateHome) {
    char outName[] = "/tmp/tbd-out-XXXXXX";
    char errName[] = "/tmp/tbd-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        // Set after the fork, so only the child's environment changes.
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        std::string exe = TOURBOOK_BINARY_DIR "/tools/tourbook-dedupe";
        // execv needs writable characters and args is const, hence the copies, which live until
        // the call.
        std::vector<std::string> copies = args;
        std::vector<char*> argv{exe.data()};
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    close(err);
    // The files are read by name, each from its start, so no rewinding is needed, but it has to
    // happen before the unlink calls.
    TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(outName), readAll(errName)};
    unlink(outName);
    unlink(errName);
    return run;
}

// Counts line ends, so the header is included and a last line without CR LF is not. Stepping by 2
// passes the pair just found.
size_t rows(const std::string& csv) {
    size_t n = 0;
    for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++n;
    return n;
}

} // namespace

TEST(TourbookDedupe, WritesTheGroupsAndLeavesOutTheDismissedUnlessAll) {
    TDataDir data;
    // Two groups: the Blue Notes share the phone number 615-555-0100, while the Zed Rooms have no
    // phone and differ by one letter.
    data.writeDatabase({"1*Blue Note***Springfield*1**615*555*0100*****3*",
                        "1*Blue Note, The***Springfield*1**615*555*0100*****3*",
                        "1*Zed Room***Springfield*1*********3*",
                        "1*Zed Rooms***Springfield*1*********3*"});
    data.load();
    const std::string before = data.read("data.tbk");
    const std::string state = data.file("state");

    const TRun all = runDedupe({"-C", data.path()}, state);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(rows(all.out), 5u); // the header and four records
    EXPECT_EQ(all.out.rfind("group,reasons,name,", 0), 0u);
    // The leading line end ties the match to the start of a row, so the 1 is the group number.
    EXPECT_NE(all.out.find("\r\n1,same phone; same name,Blue Note,"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("\r\n2,similar name,Zed Room,"), std::string::npos) << all.out;

    // Dismissed as the program dismisses it, in the state folder.
    TDismissedDuplicates dismissed(state + "/tourbook/dismissed-duplicates");
    // Group 0 is the Blue Note pair, found among the records that data.load() put in memory.
    ASSERT_EQ(dismissed.dismiss(findDuplicateGroups().at(0)), 1);
    const TRun left = runDedupe({"-C", data.path(), "--csv", data.file("groups.csv")}, state);
    EXPECT_EQ(left.status, 0) << left.err;
    EXPECT_EQ(left.out, "");
    const std::string file = data.read("groups.csv");
    // The header and the two Zed Rooms, whose group is now numbered 1 because numbering covers
    // only the groups written.
    EXPECT_EQ(rows(file), 3u);
    EXPECT_NE(file.find("\r\n1,similar name,Zed Room,"), std::string::npos) << file;
    EXPECT_EQ(runDedupe({"-C", data.path(), "--all"}, state).out, all.out);
    EXPECT_EQ(data.read("data.tbk"), before);
}

TEST(TourbookDedupe, ExitStatuses) {
    TDataDir data;
    data.writeDatabase({"1*Blue Note***Springfield*1*********3*"});
    const std::string state = data.file("state");
    const struct {
        const char* name;
        std::vector<std::string> args;
        // 0 also covers a database without duplicates, 1 is for tables that cannot be read, 2 for
        // a wrong command line and 3 for a CSV file that cannot be written.
        int status;
        const char* message;
    } cases[] = {
        {"help", {"--help"}, 0, ""},
        {"no groups", {"-C", data.path()}, 0, ""},
        {"missing tables", {"-C", data.file("nowhere")}, 1, "tourbook-dedupe: "},
        {"unknown option", {"--fast"}, 2, "tourbook-dedupe: unknown option --fast"},
        {"an argument", {"data.tbk"}, 2, "tourbook-dedupe: unexpected argument data.tbk"},
        {"no file", {"--csv"}, 2, "tourbook-dedupe: --csv needs a file"},
        {"file not writable",
         {"-C", data.path(), "--csv", data.file("none/groups.csv")},
         3,
         "tourbook-dedupe: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = runDedupe(c.args, state);
        EXPECT_EQ(run.status, c.status);
        // Tests for a prefix. An empty message matches whatever was printed, so those cases check
        // the status alone.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}
