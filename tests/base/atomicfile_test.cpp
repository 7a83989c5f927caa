// Safe file replacement: the old file stays whole on every failure, no
// temporary file is left, links, owners and permissions are kept, and a
// file-size limit is reported instead of ending the process.
#include "base/atomicfile.h"
#include "support/childprocess.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(AtomicFile, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside) {
    TDataDir dir;
    const std::string path = dir.file("a.tbs");
    dir.write("a.tbs", "old");
    ::chmod(path.c_str(), 0640);
    const auto before = entries(dir.path());

    TAtomicFile file(path);
    ASSERT_EQ(file.open(), 1);
    ASSERT_EQ(file.write("new ", 4), 1);
    ASSERT_EQ(file.write(std::string("content")), 1);
    EXPECT_EQ(dir.read("a.tbs"), "old") << "nothing changes before the commit";
    EXPECT_EQ(entries(dir.path()).size(), before.size() + 1) << "the temporary file is beside";
    ASSERT_EQ(file.commit(), 1);
    EXPECT_EQ(dir.read("a.tbs"), "new content");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entries(dir.path()), before);

    // A file that did not exist is created with the usual permissions.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(replaceFile(dir.file("b.tbs"), "b"), 1);
    ::umask(mask);
    EXPECT_EQ(dir.read("b.tbs"), "b");
    EXPECT_EQ(modeOf(dir.file("b.tbs")), 0644u);
}

TEST(AtomicFile, AnUncommittedFileLeavesTheOldOneAsItWas) {
    TDataDir dir;
    dir.write("a.tbs", "old");
    const auto before = entries(dir.path());
    {
        TAtomicFile file(dir.file("a.tbs"));
        ASSERT_EQ(file.open(), 1);
        ASSERT_EQ(file.write("half", 4), 1);
    }
    EXPECT_EQ(dir.read("a.tbs"), "old");
    EXPECT_EQ(entries(dir.path()), before);
}

// Under a file-size limit the write fails with EFBIG; the process goes on,
// and its own handling of the signal is as it was before.
TEST(AtomicFile, AFileSizeLimitIsReportedAndTheOldFileKept) {
    TDataDir dir;
    const std::string path = dir.file("a.tbs");
    dir.write("a.tbs", "old");
    const auto before = entries(dir.path());
    const std::string result = inChild([&] {
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TFailure failure;
        const int replaced = replaceFile(path, std::string(1000, 'x'), &failure);
        struct sigaction now;
        ::sigaction(SIGXFSZ, nullptr, &now);
        return outcome(replaced, failure) + (now.sa_handler == SIG_DFL ? "" : " not restored");
    });
    EXPECT_EQ(result, "0 write " + std::to_string(EFBIG));
    EXPECT_EQ(dir.read("a.tbs"), "old");
    EXPECT_EQ(entries(dir.path()), before);
}

TEST(AtomicFile, SavingThroughALinkReplacesTheFileItNames) {
    struct TCase {
        const char* name;
        std::string linkTo; // relative to the test directory's "links" folder
    };
    TDataDir dir;
    std::filesystem::create_directories(dir.file("links"));
    std::filesystem::create_directories(dir.file("real"));
    const std::string real = dir.file("real/a.tbs");
    for (const TCase& c : {TCase{"relative link", "../real/a.tbs"}, TCase{"absolute link", real},
                           TCase{"link to a link", "second"}}) {
        SCOPED_TRACE(c.name);
        dir.write("real/a.tbs", "old");
        ::chmod(real.c_str(), 0604);
        const std::string link = dir.file("links/a.tbs");
        std::filesystem::remove(link);
        std::filesystem::remove(dir.file("links/second"));
        std::filesystem::create_symlink("../real/a.tbs", dir.file("links/second"));
        std::filesystem::create_symlink(c.linkTo, link);

        TAtomicFile file(link);
        ASSERT_EQ(file.open(), 1);
        EXPECT_TRUE(std::filesystem::equivalent(file.target(), real)) << file.target();
        EXPECT_EQ(entries(dir.file("real")).size(), 2u)
            << "the temporary file is beside the target";
        ASSERT_EQ(file.write("new", 3), 1);
        ASSERT_EQ(file.commit(), 1);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(dir.read("real/a.tbs"), "new");
        EXPECT_EQ(modeOf(real), 0604u);
        EXPECT_EQ(entries(dir.file("real")), std::vector<std::string>{"a.tbs"});
        EXPECT_EQ(entries(dir.file("links")), (std::vector<std::string>{"a.tbs", "second"}));
    }

    // A link to a file that does not exist yet creates that file.
    std::filesystem::create_symlink("../real/new.tbs", dir.file("links/new.tbs"));
    ASSERT_EQ(replaceFile(dir.file("links/new.tbs"), "n"), 1);
    EXPECT_EQ(dir.read("real/new.tbs"), "n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("links/new.tbs")));
}

// Files that must not be replaced are refused before anything is written.
TEST(AtomicFile, AReadOnlyFileOrAFolderIsRefused) {
    TDataDir dir;
    dir.write("locked.tbs", "old");
    ::chmod(dir.file("locked.tbs").c_str(), 0444);
    std::filesystem::create_directories(dir.file("folder.tbs"));
    const auto before = entries(dir.path());

    TFailure failure;
    EXPECT_EQ(replaceFile(dir.file("locked.tbs"), "new", &failure), 0);
    EXPECT_EQ(failure.message, "The file " + dir.file("locked.tbs") + " is read-only.");
    EXPECT_EQ(failure.kind, TFailureKind::ReadOnly);
    EXPECT_EQ(failure.describe(),
              "Could not replace " + dir.file("locked.tbs") + ": the file is read-only");
    EXPECT_EQ(dir.read("locked.tbs"), "old");

    failure = TFailure();
    EXPECT_EQ(replaceFile(dir.file("folder.tbs"), "new", &failure), 0);
    EXPECT_EQ(failure.error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.tbs")));
    EXPECT_EQ(entries(dir.path()), before);
}

// A file the user may write in a folder the user may not: it cannot be
// replaced safely, and the message says what the folder needs.
TEST(AtomicFile, AFolderThatCannotBeWrittenIsNamed) {
    TDataDir dir;
    const std::string folder = dir.file("locked");
    const std::string path = folder + "/a.tbs";
    std::filesystem::create_directories(folder);
    dir.write("locked/a.tbs", "old");
    if (::geteuid() == 0) {
        // Another user, who owns the file but not the folder.
        ::chmod(dir.path().c_str(), 0755);
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    } else {
        ::chmod(folder.c_str(), 0555);
    }
    const std::string result = inChild([&] {
        if (!dropRoot())
            return std::string("cannot change user");
        TFailure failure;
        const int replaced = replaceFile(path, "new", &failure);
        return outcome(replaced, failure) + "\n" + failure.message +
               (failure.kind == TFailureKind::FolderReadOnly ? "" : " (not FolderReadOnly)");
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, "0 open the temporary file " + std::to_string(EACCES) + "\nThe folder " +
                          folder + " must be writable to save a.tbs.");
    EXPECT_EQ(dir.read("locked/a.tbs"), "old");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"a.tbs"});
}

TEST(AtomicFile, TheOwnerAndGroupAreKept) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a process running as root may give a file to another user";
    TDataDir dir;
    const std::string path = dir.file("a.tbs");
    dir.write("a.tbs", "old");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    ::chmod(path.c_str(), 0620);
    ASSERT_EQ(replaceFile(path, "new"), 1);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 0620u);

    // A user who may not give the file away still saves it, as its owner.
    ::chmod(dir.path().c_str(), 0777);
    ::chmod(path.c_str(), 0666);
    EXPECT_EQ(inChild([&] { return dropRoot() ? outcome(replaceFile(path, "theirs"), {}) : ""; }),
              "1  0");
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(dir.read("a.tbs"), "theirs");
}

} // namespace

TEST(AtomicFile, TemporaryFilesOfKilledWritesGoAndThoseOfRunningWritesStay) {
    TDataDir dir;
    const std::string path = dir.file("data.tbk");
    dir.write("data.tbk", "old");
    const auto before = entries(dir.path());
    // A write killed before its rename leaves its temporary file.
    const std::string killed = inChild([&] {
        TAtomicFile file(path);
        if (!file.open() || !file.write("half of the new file"))
            return std::string("no write");
        ::raise(SIGKILL);
        return std::string("not killed");
    });
    EXPECT_NE(killed.find("ended by signal 9"), std::string::npos) << killed;
    EXPECT_EQ(entries(dir.path()).size(), before.size() + 1);
    // The user's own copies of the file, which look alike.
    const char* const own[] = {"data.tbk.backup", "data.tbk.202612", "data.tbk.bak"};
    for (const char* name : own)
        dir.write(name, "the user's copy");
    // A running writer holds its temporary file: it stays.
    TAtomicFile running(path);
    ASSERT_EQ(running.open(), 1);
    EXPECT_EQ(removeStaleTemporaries(path), 0);
    EXPECT_EQ(entries(dir.path()).size(), before.size() + 3 + 1);
    for (const char* name : own)
        EXPECT_EQ(dir.read(name), "the user's copy") << name;
    ASSERT_EQ(running.write("new"), 1);
    ASSERT_EQ(running.commit(), 1);
    EXPECT_EQ(dir.read("data.tbk"), "new");
    EXPECT_EQ(entries(dir.path()).size(), before.size() + 3);
}
