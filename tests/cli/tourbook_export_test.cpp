// tourbook-export run as a program: its output, its messages and exit
// statuses, standard input, and an output that cannot be written.
#include "base/charset.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "support/recordinghost.h"
#include "tools/gendata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the program's standard output goes.
enum class TOutput {
    File,       // a temporary file, read back as the result's out
    Full,       // /dev/full: every write fails with ENOSPC
    Closed,     // no standard output at all
    ReaderGone, // a pipe whose reading end is already closed
};

struct RunOptions {
    std::string cwd = "/";
    TOutput output = TOutput::File;
    // Standard input: the file at inputPath, else a pipe that holds
    // inputText, else /dev/null.
    std::string inputPath;
    std::string inputText;
    // Whether SIGPIPE is ignored, as a caller may leave it; else the default.
    bool ignorePipeSignal = false;
};

struct RunResult {
    int status = -1; // the exit status, -1 when a signal ended the program
    int signal = 0;  // the signal that ended it, 0 when it exited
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

// The standard input of the child, opened in the parent.
int openInput(const RunOptions& options) {
    if (!options.inputPath.empty())
        return open(options.inputPath.c_str(), O_RDONLY);
    if (options.inputText.empty())
        return open("/dev/null", O_RDONLY);
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // A search is far smaller than a pipe's buffer: written whole at once.
    const ssize_t put = write(fds[1], options.inputText.data(), options.inputText.size());
    close(fds[1]);
    if (put != static_cast<ssize_t>(options.inputText.size())) {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

// The standard output of the child: the file out, or another per options.
int openOutput(const RunOptions& options, int out) {
    switch (options.output) {
    case TOutput::File:
        return dup(out);
    case TOutput::Full:
        return open("/dev/full", O_WRONLY);
    case TOutput::Closed:
        return -1;
    case TOutput::ReaderGone: {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        close(fds[0]);
        return fds[1];
    }
    }
    return -1;
}

// Runs tourbook-export with the arguments.
RunResult runExport(const std::vector<std::string>& args, const RunOptions& options) {
    char outName[] = "/tmp/tb-out-XXXXXX";
    char errName[] = "/tmp/tb-err-XXXXXX";
    int out = mkstemp(outName);
    int err = mkstemp(errName);
    int in = openInput(options);
    int child = openOutput(options, out);
    pid_t pid = fork();
    if (pid == 0) {
        if (in < 0 || (options.output != TOutput::Closed && child < 0))
            _exit(97);
        dup2(in, 0);
        if (child >= 0) {
            dup2(child, 1);
        } else {
            close(1);
        }
        dup2(err, 2);
        std::signal(SIGPIPE, options.ignorePipeSignal ? SIG_IGN : SIG_DFL);
        if (chdir(options.cwd.c_str()) != 0)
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
    if (in >= 0)
        close(in);
    if (child >= 0)
        close(child);
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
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

RunResult runExport(const std::vector<std::string>& args, const std::string& cwd) {
    RunOptions options;
    options.cwd = cwd;
    return runExport(args, options);
}

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string s = real ? real : path;
    std::free(real);
    return s;
}

const char* const kClubsSearch = "0\r\n3\r\n17\r\nc\r\nc\r\nc\r\nc\r\n"
                                 "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n1\r\n";
const char* const kClubsExport = "Caf\xc3\xa9 \xe2\x82\xacuro,Ann\r\nRed Hall,Bo\r\n";

class ExportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.writeDatabase({
            "1*Caf\xe9 \x80uro*1 Main St**Dover*3*19901*302*555*0101****Ann*1*",
            "1*Red Hall*2 Side Rd**Laramie*50*82070**555*0103****Bo*3*",
            "2*Green Bar*3 Elm**Dover*7*00000********2*",
        });
        dir_.write("clubs.tbs", kClubsSearch);
    }
    std::vector<std::string> clubs() const { return {"-C", dir_.path(), dir_.file("clubs.tbs")}; }
    TDataDir dir_;
};

TEST_F(ExportCli, WritesTheExportInUtf8AndTheCountToStandardError) {
    RunResult fromDir = runExport(clubs(), "/");
    EXPECT_EQ(fromDir.status, 0) << fromDir.err;
    EXPECT_EQ(fromDir.out, kClubsExport);
    EXPECT_EQ(fromDir.err, "tourbook-export: Copied 2 records to clipboard\n");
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
    RunResult missingTable = runExport(clubs(), "/");
    EXPECT_EQ(missingTable.status, 1);
    EXPECT_EQ(missingTable.err, "tourbook-export: Could not find states file in " +
                                    realPath(dir_.path()) + ".\nAborting.\n");
    EXPECT_EQ(missingTable.out, "");

    RunResult help = runExport({"--help"}, "/");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tourbook-export [-C DIR] [--] SEARCH.tbs"), std::string::npos);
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
    EXPECT_EQ(missing.err, "tourbook-export: Could not find geographic regions file in " +
                               realPath(dir_.path()) + ".\nAborting.\n");
}

// Each way the output can fail: a non-zero status or the signal, the reason
// after the program's name, and no count that would read as a success.
TEST_F(ExportCli, AnOutputThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* name;
        TOutput output;
        bool ignorePipeSignal;
        int status;
        int signal;
        const char* err;
    } cases[] = {
        {"full disk", TOutput::Full, false, 3, 0,
         "tourbook-export: could not write standard output: No space left on device\n"},
        {"closed output", TOutput::Closed, false, 3, 0,
         "tourbook-export: could not write standard output: Bad file descriptor\n"},
        {"reader gone, SIGPIPE ignored", TOutput::ReaderGone, true, 3, 0,
         "tourbook-export: could not write standard output: Broken pipe\n"},
        {"reader gone", TOutput::ReaderGone, false, -1, SIGPIPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.output = c.output;
        options.ignorePipeSignal = c.ignorePipeSignal;
        RunResult r = runExport(clubs(), options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.err, c.err);
    }
    // The help text is output like any other.
    RunOptions full;
    full.output = TOutput::Full;
    RunResult help = runExport({"--help"}, full);
    EXPECT_EQ(help.status, 3);
    EXPECT_EQ(help.err,
              "tourbook-export: could not write standard output: No space left on device\n");
}

TEST_F(ExportCli, TheSearchIsReadFromStandardInputForADash) {
    RunOptions fromFile;
    fromFile.inputPath = dir_.file("clubs.tbs");
    RunOptions fromPipe;
    fromPipe.inputText = kClubsSearch;
    for (const RunOptions& options : {fromFile, fromPipe}) {
        SCOPED_TRACE(options.inputPath.empty() ? "pipe" : "file");
        RunResult r = runExport({"-C", dir_.path(), "-"}, options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kClubsExport);
        EXPECT_EQ(r.err, "tourbook-export: Copied 2 records to clipboard\n");
        // After "--" a dash is still standard input.
        RunResult afterDashes = runExport({"-C", dir_.path(), "--", "-"}, options);
        EXPECT_EQ(afterDashes.out, kClubsExport);
    }
}

TEST_F(ExportCli, DoubleDashEndsTheOptions) {
    dir_.write("-x.tbs", kClubsSearch);
    RunOptions inDir;
    inDir.cwd = dir_.path();
    RunResult named = runExport({"--", "-x.tbs"}, inDir);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, kClubsExport);
    // Options stand before "--" only; without it the name is an option.
    EXPECT_EQ(runExport({"-x.tbs"}, inDir).status, 2);
    EXPECT_EQ(runExport({"--", "-C", dir_.path(), "-x.tbs"}, inDir).status, 2);
}

TEST_F(ExportCli, VersionNamesTheProgram) {
    RunResult r = runExport({"--version"}, "/");
    EXPECT_EQ(r.status, 0);
    // "tourbook-export MAJOR.MINOR.PATCH" and a line end, nothing else.
    int major = -1, minor = -1, patch = -1, used = 0;
    EXPECT_EQ(
        std::sscanf(r.out.c_str(), "tourbook-export %d.%d.%d\n%n", &major, &minor, &patch, &used),
        3)
        << r.out;
    EXPECT_EQ(static_cast<size_t>(used), r.out.size()) << r.out;
    EXPECT_GE(major, 1) << r.out;
    EXPECT_EQ(r.err, "");
}

// Every message, the failures' and the count's, starts with the program's
// name; a missing data file names the folder that was searched, whichever
// way that folder was given.
TEST_F(ExportCli, MessagesStartWithTheProgramsName) {
    dir_.write("bad.tbs", "");
    ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"count", clubs(), 0},
        {"missing search", {"-C", dir_.path(), "/no/such.tbs"}, 2},
        {"directory as search", {"-C", dir_.path(), dir_.path()}, 2},
        {"unknown option", {"--bogus", "x.tbs"}, 2},
        {"-C without folder", {"-C"}, 2},
        {"two searches", {"a.tbs", "b.tbs"}, 2},
        {"no search", {}, 2},
        {"no data files", {"-C", dir_.file("sub"), dir_.file("clubs.tbs")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = runExport(c.args, "/");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind("tourbook-export: ", 0), 0u) << r.err;
    }

    const std::string missing = "tourbook-export: Could not find business types file in " +
                                realPath(dir_.file("sub")) + ".\nAborting.\n";
    RunOptions inParent;
    inParent.cwd = dir_.path();
    RunOptions inSub;
    inSub.cwd = dir_.file("sub");
    EXPECT_EQ(runExport({"-C", "sub", "clubs.tbs"}, inParent).err, missing);
    EXPECT_EQ(runExport({"-C", dir_.file("sub") + "/", dir_.file("clubs.tbs")}, "/").err, missing);
    EXPECT_EQ(runExport({dir_.file("clubs.tbs")}, inSub).err, missing);
}

// A table that is there but cannot be read is named with the system's
// reason, and the run ends at once.
TEST_F(ExportCli, AReferenceTableThatCannotBeReadIsNamed) {
    dir_.remove("types.tbk");
    ASSERT_EQ(mkdir(dir_.file("types.tbk").c_str(), 0755), 0);
    RunResult r = runExport(clubs(), "/");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tourbook-export: Could not read business types file " +
                         dir_.file("types.tbk") + ": Is a directory.\nAborting.\n");
    EXPECT_EQ(r.out, "");
}

// A file larger than any saved search is refused before it is read, from a
// name or from standard input.
TEST_F(ExportCli, ASearchFileTooLargeIsRefused) {
    const std::string big = dir_.file("big.tbs");
    int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxSearchFileBytes) + 1), 0);
    close(fd);

    RunResult named = runExport({"-C", dir_.path(), big}, "/");
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, "tourbook-export: Could not read " + big +
                             ": the file is too large for a saved search\n");
    EXPECT_EQ(named.out, "");

    RunOptions input;
    input.inputPath = big;
    RunResult piped = runExport({"-C", dir_.path(), "-"}, input);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, "tourbook-export: Could not read standard input: the file is too large "
                         "for a saved search\n");
    unlink(big.c_str());
}

// A database large enough that its text is made in many blocks on several
// threads: the text is the one the program puts on the clipboard, in
// UTF-8, for a search that keeps every record and one that keeps some;
// a full disk fails the run with its reason and no count.
TEST_F(ExportCli, ALargeExportIsTheProgramsClipboardText) {
    auto startUp = [this] {
        resetCoreGlobals();
        setDataDirectory(dir_.path());
        regionsToUse = 0;
        return loadReferenceTables();
    };
    ASSERT_EQ(startUp(), 1);
    gendata::generateDatabase(gendata::kDefaultSeed, 40000);
    ASSERT_EQ(writeDatabase(), 1);
    dir_.write("all.tbs", "0\r\n0\r\n31\r\nn\r\nt\r\ns\r\nc\r\n"
                          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n0\r\n");
    dir_.write("rock.tbs", "1\r\n6\r\n7\r\nc\r\nc\r\nc\r\nc\r\n"
                           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n32782\r\n"
                           "0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n");
    for (const char* search : {"all.tbs", "rock.tbs"}) {
        SCOPED_TRACE(search);
        ASSERT_EQ(startUp(), 1);
        ASSERT_EQ(readDatabase(), 1);
        TRecordingHost host;
        const int32_t count = loadSearchParameters(dir_.file(search).c_str());
        ASSERT_GT(count, 1000);
        const std::string expected = windowsToUtf8(host.clipboard.data(), host.clipboard.size());

        const RunResult r = runExport({"-C", dir_.path(), dir_.file(search)}, "/");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not " << expected.size();
        EXPECT_EQ(r.err,
                  "tourbook-export: Copied " + std::to_string(count) + " records to clipboard\n");

        RunOptions full;
        full.output = TOutput::Full;
        const RunResult failed = runExport({"-C", dir_.path(), dir_.file(search)}, full);
        EXPECT_EQ(failed.status, 3);
        EXPECT_EQ(failed.err,
                  "tourbook-export: could not write standard output: No space left on device\n");
    }
    resetCoreGlobals();
}

} // namespace
