#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// Runs tourbook-export with the arguments in the given working directory.
RunResult runExport(const std::vector<std::string>& args, const std::string& cwd) {
    char outName[] = "/tmp/tb-out-XXXXXX";
    char errName[] = "/tmp/tb-err-XXXXXX";
    int out = mkstemp(outName);
    int err = mkstemp(errName);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(cwd.c_str()) != 0)
            _exit(99);
        std::vector<char*> argv;
        std::string exe = TOURBOOK_BINARY_DIR "/tools/tourbook-export";
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(98);
    }
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lseek(out, 0, SEEK_SET);
    lseek(err, 0, SEEK_SET);
    r.out = slurp(out);
    r.err = slurp(err);
    close(out);
    close(err);
    unlink(outName);
    unlink(errName);
    return r;
}

class ExportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.writeDatabase({
            "1*Caf\xe9 \x80uro*1 Main St**Dover*3*19901*302*555*0101****Ann*1*",
            "1*Red Hall*2 Side Rd**Laramie*50*82070**555*0103****Bo*3*",
            "2*Green Bar*3 Elm**Dover*7*00000********2*",
        });
        dir_.write("clubs.tbs", "0\r\n3\r\n17\r\nc\r\nc\r\nc\r\nc\r\n"
                                "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n1\r\n");
    }
    TDataDir dir_;
};

TEST_F(ExportCli, WritesTheExportInUtf8AndTheCountToStandardError) {
    RunResult fromDir = runExport({"-C", dir_.path(), dir_.file("clubs.tbs")}, "/");
    EXPECT_EQ(fromDir.status, 0) << fromDir.err;
    EXPECT_EQ(fromDir.out, "Caf\xc3\xa9 \xe2\x82\xacuro,Ann\r\nRed Hall,Bo\r\n");
    EXPECT_EQ(fromDir.err, "Copied 2 records to clipboard\n");
    // The working directory is the default data directory.
    RunResult fromCwd = runExport({"clubs.tbs"}, dir_.path());
    EXPECT_EQ(fromCwd.status, 0);
    EXPECT_EQ(fromCwd.out, fromDir.out);
}

TEST_F(ExportCli, ErrorsAndTheirExitStatus) {
    RunResult missingSearch = runExport({"-C", dir_.path(), "/no/such.tbs"}, "/");
    EXPECT_EQ(missingSearch.status, 2);
    EXPECT_NE(missingSearch.err.find("cannot open search file /no/such.tbs"), std::string::npos);
    EXPECT_EQ(missingSearch.out, "");

    dir_.remove("states.tbk");
    RunResult missingTable = runExport({"-C", dir_.path(), dir_.file("clubs.tbs")}, "/");
    EXPECT_EQ(missingTable.status, 1);
    EXPECT_EQ(missingTable.err, "Could not find states file.\nAborting.\n");
    EXPECT_EQ(missingTable.out, "");

    RunResult help = runExport({"--help"}, "/");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tourbook-export [-C DIR] SEARCH.tbs"), std::string::npos);
    EXPECT_EQ(runExport({}, "/").status, 2);
    EXPECT_EQ(runExport({"--bogus", "x.tbs"}, "/").status, 2);
}

TEST_F(ExportCli, SearchOfTheOtherSchemeNeedsItsFiles) {
    dir_.write("naca.tbs", "1\r\n7\r\n1\r\nc\r\nc\r\nc\r\nc\r\n"
                           "0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n3\r\n"
                           "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n");
    RunResult ok = runExport({"-C", dir_.path(), dir_.file("naca.tbs")}, "/");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "Green Bar\r\n");
    dir_.remove("naca_rgs.tbk");
    RunResult missing = runExport({"-C", dir_.path(), dir_.file("naca.tbs")}, "/");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Could not find geographic regions file.\nAborting.\n");
}

} // namespace
