// What the installer never destroys: the user's files of an installed name
// on a second installation and on uninstall, anything reached through a
// link inside the destination, the record, and what a killed installation
// leaves for the next one to finish.
#include "setup/installer.h"
#include "setup/sha256.h"
#include "setupfixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(Sha256, KnownDigestsWholeAndInPieces) {
    // With nothing added, the digest is that of empty input, so hex has to do the padding by
    // itself.
    EXPECT_EQ(TSha256().hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    TSha256 abc;
    abc.add("abc");
    EXPECT_EQ(abc.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TSha256 two;
    // These 56 characters do not leave room in a 64-byte block for the padding byte and the 8-byte
    // length, since 56 + 1 + 8 is 65. The padding has to run over into a second block.
    two.add("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    EXPECT_EQ(two.hex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million "a", added in pieces that straddle the blocks.
    TSha256 million;
    // 997 is 15 blocks of 64 bytes and 37 more, so successive pieces begin at different places in
    // a block. 1003 pieces make 999991 bytes, and the last one has the remaining 9.
    const std::string piece(997, 'a');
    size_t left = 1000000;
    while (left > 0) {
        size_t n = left < piece.size() ? left : piece.size();
        million.add(piece.data(), n);
        left -= n;
    }
    EXPECT_EQ(million.hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Gives each test a disk with a program, a database and two samples, and a destination that does
// not exist yet under a parent that does. Tests change the disk or the destination, call install,
// and look at said, at the files and at what uninstall keeps.
class Keeping : public SetupFixture {
  protected:
    void SetUp() override {
        // The base class has to go first, because the paths below are built on its root.
        SetupFixture::SetUp();
        disk = root + "/disk1";
        dest = root + "/inst/tb";
        fs::create_directories(root + "/inst");
        writeDisk("shipped records\r\n");
    }
    // Writes the whole disk again with only the database's contents variable, so a second call
    // with other data stands for a newer release of the same files.
    void writeDisk(const std::string& data) {
        write(disk + "/setup.inf", "[Title]\nname=Keep\n[unpacked]\nfile1=tourbook\n"
                                   "file2=data.tbk\nfile3=samples/a.tbs\nfile4=samples/b.tbs\n"
                                   "[progman]\ngroup=Keep\nexec1=tourbook\n");
        write(disk + "/tourbook", "#!/bin/sh\n", true);
        write(disk + "/data.tbk", data);
        write(disk + "/samples/a.tbs", "a");
        write(disk + "/samples/b.tbs", "b");
    }
    // Installs unattended; what goes to standard output is in said.
    int install(TFailure* f = nullptr) {
        TUnattendedOptions options;
        options.destination = dest;
        std::ostringstream log;
        // Cleared on every call, so said holds the words of the latest installation only. The
        // progress goes to a log that is dropped.
        said.str("");
        return installUnattended(disk, options, log, said, f);
    }
    // The files and folders in the destination, relative to it.
    std::set<std::string> inDest() const {
        // A destination that does not exist gives an empty set instead of an exception. Links to
        // folders are listed but not entered, which is the iterator's default.
        std::set<std::string> names;
        if (fs::exists(dest)) {
            for (const auto& e : fs::recursive_directory_iterator(dest))
                names.insert(e.path().string().substr(dest.size() + 1));
        }
        return names;
    }

    // The contents of every file under folder, to see that nothing changed.
    static std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (e.is_regular_file())
                out[e.path().string()] = read(e.path().string());
        }
        return out;
    }

    std::string disk, dest;
    std::ostringstream said;
};

// Follows one edited file through three installations and an uninstall. The edit has to be
// recognised each time as the user's, although the installer itself once put a file of that name
// there.
TEST_F(Keeping, AnEditedDatabaseSurvivesReinstallAndUninstallAndIsNamed) {
    std::set<std::string> before = tree();
    TFailure f;
    ASSERT_EQ(install(&f), 1) << f.describe();
    EXPECT_EQ(said.str(), "");
    write(dest + "/data.tbk", "years of records\r\n");

    ASSERT_EQ(install(&f), 1) << f.describe();
    // The user's file keeps its name and the shipped one goes beside it with .new added. The
    // message gives paths relative to the destination.
    EXPECT_EQ(said.str(), "Kept your data.tbk; the shipped copy is data.tbk.new\n");
    EXPECT_EQ(read(dest + "/data.tbk"), "years of records\r\n");
    EXPECT_EQ(read(dest + "/data.tbk.new"), "shipped records\r\n");
    // A third installation finds the shipped copy its own and the edit
    // still the user's.
    ASSERT_EQ(install(&f), 1) << f.describe();
    EXPECT_EQ(said.str(), "Kept your data.tbk; the shipped copy is data.tbk.new\n");
    // data.tbk.new is now a file of the installer's own, so it is used again. If it were taken for
    // the user's, another name would be needed at each installation.
    EXPECT_FALSE(fs::exists(dest + "/data.tbk.new2"));

    std::vector<std::string> report, kept;
    ASSERT_EQ(uninstall(dest, &report, &f, &kept), 1) << f.describe();
    EXPECT_EQ(kept, std::vector<std::string>{"Kept 1 changed file: data.tbk"});
    // The unedited files have gone, data.tbk.new among them, and the folder remains only because
    // of the kept database.
    EXPECT_EQ(inDest(), std::set<std::string>{"data.tbk"});
    EXPECT_EQ(read(dest + "/data.tbk"), "years of records\r\n");
    fs::remove(dest + "/data.tbk");
    // fs::remove throws for a folder that is not empty, so this also confirms that nothing else
    // was left in the destination.
    fs::remove(dest);
    EXPECT_EQ(tree(), before) << "the menu entries and the folders went";
}

TEST_F(Keeping, TheUsersOwnFilesBeforeTheFirstInstallationStay) {
    // There is no record at this point, so contents alone can tell the user's files from shipped
    // ones.
    write(dest + "/data.tbk", "mine\r\n");
    write(dest + "/samples/b.tbs", "my search");
    // A file of the shipped content is as good as the shipped one.
    write(dest + "/samples/a.tbs", "a");
    TFailure f;
    ASSERT_EQ(install(&f), 1) << f.describe();
    // samples/a.tbs is not mentioned: it equals the shipped file and is taken over as installed.
    EXPECT_EQ(said.str(), "Kept your data.tbk; the shipped copy is data.tbk.new\n"
                          "Kept your samples/b.tbs; the shipped copy is samples/b.tbs.new\n");
    EXPECT_EQ(read(dest + "/data.tbk"), "mine\r\n");
    EXPECT_EQ(read(dest + "/samples/b.tbs"), "my search");
    EXPECT_EQ(read(dest + "/samples/b.tbs.new"), "b");
    std::vector<std::string> kept;
    ASSERT_EQ(uninstall(dest, nullptr, &f, &kept), 1) << f.describe();
    EXPECT_EQ(kept, std::vector<std::string>{"Kept 2 changed files: data.tbk, samples/b.tbs"});
    // As a consequence the uninstaller removes samples/a.tbs, although it was there before the
    // first installation. samples stays for the sake of b.tbs, and both .new copies go.
    EXPECT_EQ(inDest(), (std::set<std::string>{"data.tbk", "samples", "samples/b.tbs"}));
}

TEST_F(Keeping, AnUnchangedInstallationIsUpgradedInPlace) {
    std::set<std::string> before = tree();
    TFailure f;
    ASSERT_EQ(install(&f), 1) << f.describe();
    // The disk's database changes while the installed one stays as it was installed. It differs
    // from the new shipped file just as an edited one would, so comparing those two is not enough:
    // the installer must know that the user has not touched it.
    writeDisk("newer records\r\n");
    ASSERT_EQ(install(&f), 1) << f.describe();
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(read(dest + "/data.tbk"), "newer records\r\n");
    EXPECT_FALSE(fs::exists(dest + "/data.tbk.new"));
    std::vector<std::string> kept;
    ASSERT_EQ(uninstall(dest, nullptr, &f, &kept), 1) << f.describe();
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(tree(), before);
}

TEST_F(Keeping, ARecordWithoutDigestsKeepsWhatDiffersFromTheShippedFiles) {
    // A record as earlier versions wrote it: absolute paths, no digests.
    write(dest + "/tourbook", "#!/bin/sh\n", true);
    write(dest + "/data.tbk", "edited\r\n");
    write(dest + "/samples/a.tbs", "a");
    // The old record lists data.tbk as installed but cannot say whether it has been edited since.
    // It must be treated as the user's, because it differs from the shipped file. The program and
    // samples/a.tbs match the disk and are taken over.
    write(dest + "/setup.uninstall", "dir " + dest + "\nfile " + dest + "/tourbook\nfile " + dest +
                                         "/data.tbk\ndir " + dest + "/samples\nfile " + dest +
                                         "/samples/a.tbs\n");
    TFailure f;
    ASSERT_EQ(install(&f), 1) << f.describe();
    EXPECT_EQ(said.str(), "Kept your data.tbk; the shipped copy is data.tbk.new\n");
    EXPECT_EQ(read(dest + "/data.tbk"), "edited\r\n");
    std::vector<std::string> kept;
    ASSERT_EQ(uninstall(dest, nullptr, &f, &kept), 1) << f.describe();
    EXPECT_EQ(kept, std::vector<std::string>{"Kept 1 changed file: data.tbk"});
    // The files the old record named and those added by the new installation, such as
    // samples/b.tbs, are all undone together; only the edited database is left.
    EXPECT_EQ(inDest(), std::set<std::string>{"data.tbk"});
}

TEST_F(Keeping, ALinkInsideTheDestinationIsRefusedAndNothingOutsideIsTouched) {
    // Each case puts one link where the installer would write: a folder on the way to a file, the
    // record, a file to be installed, and the name for a shipped copy beside a kept file.
    const std::string outside = root + "/outside";
    struct {
        const char* name;
        const char* target; // under outside
    } links[] = {
        {"samples", "folder"},
        {"setup.uninstall", "record.txt"},
        {"tourbook", "program"},
        {"data.tbk.new", "data.tbk"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        // The link of the case before lies in this folder. remove_all deletes the link itself and
        // does not follow it to its target.
        fs::remove_all(root + "/inst");
        fs::remove_all(outside);
        write(outside + "/folder/a.tbs", "a");
        write(outside + "/folder/b.tbs", "the user's own");
        write(outside + "/record.txt", "notes\n");
        write(outside + "/program", "#!/bin/sh\necho mine\n", true);
        write(outside + "/data.tbk", "other records");
        fs::create_directories(dest);
        // The user's database makes the installer write data.tbk.new.
        write(dest + "/data.tbk", "mine");
        fs::create_symlink(outside + "/" + link.target, dest + "/" + link.name);
        // Taken once the outside files are in place, so any later write or removal through the
        // link makes the two maps differ.
        const auto was = contents(outside);
        TFailure f;
        EXPECT_EQ(install(&f), 0);
        EXPECT_NE(f.describe().find(dest + "/" + link.name + ": it is a symbolic link"),
                  std::string::npos)
            << f.describe();
        EXPECT_EQ(contents(outside), was);
        // Whatever was installed before the refusal can be undone, without
        // reaching through the link.
        std::vector<std::string> report;
        // The result is not checked because it depends on the case: with the record itself a link,
        // uninstall refuses, while in other cases there may be something to undo. What matters is
        // that the outside files and the link are the same afterwards.
        uninstall(dest, &report, &f);
        EXPECT_EQ(contents(outside), was);
        EXPECT_TRUE(fs::is_symlink(dest + "/" + link.name));
    }
}

TEST_F(Keeping, UninstallDoesNotReachThroughALinkMadeSinceTheInstallation) {
    TFailure f;
    ASSERT_EQ(install(&f), 1) << f.describe();
    // The shipped samples, moved out and linked back: the same content, but
    // no longer inside the destination.
    const std::string outside = root + "/outside";
    fs::create_directories(outside);
    fs::rename(dest + "/samples", outside + "/samples");
    // The files still have the contents that were installed, so a check of contents alone would
    // allow their removal. Only looking at the path shows that they now lie elsewhere.
    fs::create_symlink(outside + "/samples", dest + "/samples");
    std::vector<std::string> report;
    ASSERT_EQ(uninstall(dest, &report, &f), 1) << f.describe();
    EXPECT_EQ(read(outside + "/samples/a.tbs"), "a");
    EXPECT_EQ(read(outside + "/samples/b.tbs"), "b");
    bool named = false;
    // The path must stand at the very start of a report line, right after "Left alone: ", so that
    // the user learns which file was passed over.
    for (const std::string& line : report)
        named = named || line.find("Left alone: " + dest + "/samples/a.tbs") == 0;
    EXPECT_TRUE(named);
    // The record itself as a link is not read through.
    ASSERT_EQ(install(&f), 0);
    // The refusal above came from the samples link, which the uninstaller had left in place. Once
    // it is removed, a whole installation can be made for the next step.
    fs::remove(dest + "/samples");
    ASSERT_EQ(install(&f), 1) << f.describe();
    fs::rename(dest + "/setup.uninstall", outside + "/record");
    fs::create_symlink(outside + "/record", dest + "/setup.uninstall");
    EXPECT_EQ(uninstall(dest, nullptr, &f), 0);
    EXPECT_NE(f.describe().find(dest + "/setup.uninstall: it is a symbolic link"),
              std::string::npos)
        << f.describe();
    // The refusal comes before anything is removed, so the program is still there.
    EXPECT_TRUE(fs::exists(dest + "/tourbook"));
}

TEST_F(Keeping, AScriptWithNothingToDoIsRefusedByName) {
    // The title and the destination alone give the installer nothing to do. The refusal has to
    // come before the destination is made, and its text names the script at fault.
    write(disk + "/setup.inf", "[Title]\nname=Empty\n[destination]\ndestination=/tmp\n");
    TFailure f;
    EXPECT_EQ(install(&f), 0);
    EXPECT_EQ(f.describe(), "Could not install from " + disk +
                                "/setup.inf: it names no files to install and no commands to run");
    EXPECT_FALSE(fs::exists(dest));
}

// An installation killed at a moment given by each seed: the next one
// completes, and the uninstall after it leaves no destination and the home
// as it was. Any moment must give that, so the test holds wherever the
// signal lands.
TEST_F(Keeping, AKilledInstallationIsFinishedByTheNextAndUndoneWhole) {
    std::string items;
    // Makes 40 files of 1000 to 40000 bytes in the folders part0 to part4; file10, for one, goes
    // to part1. Many files and several folders give the signal many different points to land on.
    for (int i = 1; i <= 40; ++i) {
        std::string name = "part" + std::to_string(i / 10) + "/file" + std::to_string(i);
        items += "file" + std::to_string(i) + "=" + name + "\n";
        write(disk + "/" + name, std::string(static_cast<size_t>(i) * 1000, 'x'));
    }
    write(disk + "/setup.inf", "[Title]\nname=Kill\n[unpacked]\n" + items +
                                   "[progman]\ngroup=Kill\nexec1=part0/file1\n");
    std::set<std::string> before = tree();
    TFailure f;
    // An undisturbed run is timed to set the range of the delays below, so that they span the
    // installation at whatever speed the machine has.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(install(&f), 1) << f.describe();
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    ASSERT_EQ(uninstall(dest, nullptr, &f), 1) << f.describe();
    // The loop compares against before as well, so it has meaning only if an undisturbed
    // installation and uninstall already restore the tree.
    ASSERT_EQ(tree(), before);

    for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // The seed fixes the draw, but the delay also depends on the measured time, so the same
        // seed may stop the installation at another point in another run.
        const long delay = std::uniform_int_distribution<long>(0, whole)(random);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            install();
            // _exit ends the child without returning into the test framework, whose teardown would
            // otherwise run a second time in the child on the folders the parent is still using.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delay));
        // The child may already have finished. Its process number stays reserved until waitpid
        // collects it, so the signal cannot reach another process.
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the next installation starts, or the two could write to
        // the destination at the same time.
        waitpid(child, &status, 0);
        ASSERT_EQ(install(&f), 1) << f.describe();
        // A file that the killed run had put in place must be recognised as the installer's own.
        // Otherwise it would be kept as the user's, and the uninstall below would leave it behind.
        EXPECT_EQ(said.str(), "") << "nothing of the killed installation counts as the user's";
        ASSERT_EQ(uninstall(dest, nullptr, &f), 1) << f.describe();
        EXPECT_FALSE(fs::exists(dest));
        EXPECT_EQ(tree(), before);
    }
}

} // namespace
