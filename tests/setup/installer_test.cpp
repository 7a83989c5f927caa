// Installations into temporary folders with a temporary home: one disk and
// two, packed and unpacked, the wrong disk, too little space, a copy that
// fails, the commands of the script, the menu entries and the uninstaller.
#include "setup/command.h"
#include "setup/fileutil.h"
#include "setup/installer.h"
#include "setup/menuentries.h"
#include "setupfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The script uses CRLF line ends, so the names it lists must come out without a trailing carriage
// return, or prog and the other files would not be found on the disk.
TEST_F(SetupFixture, OneDiskCopiesItsItemsAndTheUninstallerLeavesTheFoldersAsTheyWere) {
    std::string disk = root + "/disk1";
    write(disk + "/setup.inf", "[Title]\r\nname=Test\r\n[unpacked]\r\nfile1=prog\r\n"
                               "file2=data/types.tbk\r\nfile3=readme.txt\r\n");
    write(disk + "/prog", "#!/bin/sh\n", true);
    write(disk + "/data/types.tbk", "Agency\r\n");
    write(disk + "/readme.txt", "hello");
    fs::create_directories(root + "/inst");
    // The snapshot is taken with the disk and inst already in place, so a tree equal to it later
    // means that exactly what the installation made has gone, and inst has stayed.
    std::set<std::string> before = tree();

    TInstaller installer(script(disk), disk);
    TFailure f;
    // Neither "a b" nor tb exists yet. prepare has to make both, and the uninstaller must later
    // know that both are its own to remove.
    ASSERT_EQ(installer.prepare(root + "/inst/a b/tb", &f), 1) << f.describe();
    std::vector<TCopyProgress> seen;
    ASSERT_EQ(
        installer.installDisk(
            1, installer.first(), disk, [&](const TCopyProgress& p) { seen.push_back(p); }, &f),
        1)
        << f.describe();
    std::string dest = root + "/inst/a b/tb";
    EXPECT_EQ(installer.destination(), dest);
    EXPECT_EQ(read(dest + "/data/types.tbk"), "Agency\r\n");
    EXPECT_EQ(read(dest + "/readme.txt"), "hello");
    EXPECT_EQ(access((dest + "/prog").c_str(), X_OK), 0) << "the program stays executable";
    // Three files give four reports: one as each file begins, with index counting the files
    // already finished, and a closing one where index equals count. So seen[1] names the second
    // file with index 1, and seen[3] has index 3 of 3.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].item, "data/types.tbk");
    EXPECT_EQ(seen[1].index, 1);
    EXPECT_EQ(seen[1].count, 3);
    EXPECT_EQ(seen[3].index, 3);

    // A file the user puts beside the installed ones stays, and so does its
    // folder.
    std::vector<std::string> report;
    // The data folder was made by the installer but now also holds a foreign file. The uninstaller
    // has to take types.tbk out, leave the folder standing and still return 1, since keeping
    // something of the user's is not a failure.
    write(dest + "/data/mine.txt", "user");
    ASSERT_EQ(uninstall(dest, &report, &f), 1) << f.describe();
    EXPECT_EQ(read(dest + "/data/mine.txt"), "user");
    EXPECT_FALSE(fs::exists(dest + "/prog"));
    EXPECT_FALSE(fs::exists(dest + "/setup.uninstall"));
    // Removing the user's file does not bring back the old tree: data and the folders above it are
    // still there, empty, because the uninstaller has already finished with them.
    fs::remove(dest + "/data/mine.txt");
    std::set<std::string> left = tree();
    EXPECT_NE(left, before); // the kept folders
    // Once the user's file is gone, a second run finds no record.
    EXPECT_EQ(uninstall(dest, nullptr, &f), 0);

    // Without the user's file, everything made goes, "a b" included.
    fs::remove_all(root + "/inst");
    // inst belongs to the snapshot in before, so it has to exist again before prepare runs.
    // Otherwise prepare would make it, the uninstaller would remove it, and the final comparison
    // would fail.
    fs::create_directories(root + "/inst");
    TInstaller again(script(disk), disk);
    ASSERT_EQ(again.prepare(dest, &f), 1);
    // An empty callback is passed for the progress, so the copy must work when nobody listens.
    ASSERT_EQ(again.installDisk(1, again.first(), disk, {}, &f), 1);
    // This script has no [progman] section, and asking for menu entries must then still succeed.
    ASSERT_EQ(again.addMenuEntries(&f), 1) << f.describe();
    ASSERT_EQ(uninstall(dest, nullptr, &f), 1) << f.describe();
    EXPECT_EQ(tree(), before);
}

// Runs a whole unattended installation across two disks whose scripts contradict each other on
// purpose. A key taken from the wrong disk shows up as a wrong folder, a wrong group name or a
// program that cannot be found.
TEST_F(SetupFixture, TwoDisksPackedAndUnpackedTakeEachKeyFromItsDisk) {
    std::string d1 = root + "/disk1", d2 = root + "/disk2";
    // The first disk's [progman] and run are not used; the second disk's
    // title, destination and number of disks are not either.
    write(d1 + "/setup.inf", "[Title]\nname=Two\nnDisks=2\nDisk=1\n[destination]\nsize=1\n"
                             "[postinstall]\nrun=wrong\n[unpacked]\nfile1=one.txt\n"
                             "[progman]\ngroup=Wrong\nexec1=one.txt\n");
    write(d1 + "/one.txt", "1");
    // This disk has both a packed and an unpacked list. With an unpacking program given only the
    // packed list counts, and the unpacked one names a file that does not exist, so that using it
    // would make the copy fail.
    write(d2 + "/setup.inf",
          "[Title]\nname=Other\nnDisks=5\nDisk=2\n[destination]\ndestination=/nowhere\n"
          "[unpack]\nunpack=unpack.sh\n[packed]\nfile1=all.pak\n"
          "[unpacked]\nfile1=missing-if-used\n"
          "[postinstall]\nrun=runner \"a b\" c\n[progman]\ngroup=Tour Group\n"
          "exec1=bin/tb -x\ndescription1=Tour Book\n");
    write(d2 + "/all.pak", "packed");
    // The unpacking program runs in the destination and makes files there.
    write(d2 + "/unpack.sh",
          "#!/bin/sh\npwd >\"$SETUP_TEST_LOG/unpack.sh\"\nmkdir -p bin\n"
          "cp all.pak bin/tb\nchmod +x bin/tb\necho made >made.txt\n",
          true);
    writeRecorder(d2 + "/runner");
    std::string dest = root + "/inst/two";
    fs::create_directories(root + "/inst");
    // Both disks and the recorder are written by now, so they count as present before the
    // installation and do not disturb the comparison at the end.
    std::set<std::string> before = tree();

    TUnattendedOptions options;
    options.destination = dest;
    // The first disk's folder is the argument of installUnattended; later disks are looked up here
    // by their number.
    options.diskFolders[2] = d2;
    std::ostringstream log;
    TFailure f;
    ASSERT_EQ(installUnattended(d1, options, log, log, &f), 1) << f.text() << " " << f.describe();
    EXPECT_EQ(read(dest + "/one.txt"), "1");
    EXPECT_EQ(read(dest + "/all.pak"), "packed");
    // made.txt is in no list of files. It can only come from the unpacking program, which shows
    // that the program has run to its end before the installation returns.
    EXPECT_EQ(read(dest + "/made.txt"), "made\n");
    EXPECT_EQ(read(root + "/log/unpack.sh"), dest + "\n");
    EXPECT_NE(log.str().find("Disk 2: all.pak (1 of 1)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("Started runner"), std::string::npos) << log.str();

    std::string stem = menuFileStem("Tour Group");
    // The group name is lowered, its space becomes a hyphen and a fixed prefix goes in front. The
    // menu files are all named from this stem, so the checks below depend on it.
    EXPECT_EQ(stem, "tourbook-setup-tour-group");
    std::string entry = read(home + "/.local/share/applications/" + stem + "-1.desktop");
    EXPECT_NE(entry.find("Name=Tour Book\n"), std::string::npos) << entry;
    // The item says "bin/tb -x". The program is made absolute under the destination and its
    // argument is kept, while Path is the destination itself and not its bin folder.
    EXPECT_NE(entry.find("Exec=" + dest + "/bin/tb -x\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=" + dest + "\n"), std::string::npos) << entry;
    // No picture beside the program: the desktop's icon of programs.
    EXPECT_NE(entry.find("Icon=application-x-executable\n"), std::string::npos) << entry;
    // Entries are numbered from 1, one for each exec item. A second one would mean that the first
    // disk's exec1 had been added as well.
    EXPECT_FALSE(fs::exists(home + "/.local/share/applications/" + stem + "-2.desktop"));
    std::string menu = read(home + "/.config/menus/applications-merged/" + stem + ".menu");
    EXPECT_NE(menu.find("<Name>Tour Group</Name>"), std::string::npos) << menu;

    // run is started in the destination, not waited for.
    ASSERT_TRUE(waitForRecord("runner"));
    // The recorder writes its working folder first and then one argument to a line, so the quoted
    // "a b" has to arrive as a single argument.
    EXPECT_EQ(recorded("runner"), dest + "\na b\nc\n");

    // The uninstaller must also remove bin/tb and made.txt, which the unpacking program made and
    // no list of files names. One of them left behind would keep the destination from going.
    ASSERT_EQ(uninstall(dest, nullptr, &f), 1) << f.describe();
    EXPECT_EQ(tree(), before);
}

TEST_F(SetupFixture, TheWrongDiskIsRefused) {
    std::string d1 = root + "/disk1", d2 = root + "/disk2", d3 = root + "/disk3";
    write(d1 + "/setup.inf", "[Title]\nnDisks=3\nDisk=1\n");
    write(d2 + "/setup.inf", "[Title]\nDisk=2\n");
    fs::create_directories(d3);
    TSetupScript s;
    TFailure f;
    struct {
        int n;
        std::string folder;
    } wrong[] = {{2, d1}, {3, d2}, {2, d3}, {2, root + "/none"}};
    // The four cases are a disk that says 1 when 2 is wanted, one that says 2 when 3 is wanted, a
    // folder without a script, and a folder that does not exist. The user gets the same text for
    // all of them.
    for (const auto& w : wrong) {
        // The failure is cleared for each case, so that the text of the case before cannot satisfy
        // the check.
        f = TFailure{};
        EXPECT_EQ(TInstaller::readDisk(w.n, w.folder, s, &f), 0) << w.folder;
        EXPECT_EQ(f.text(), kIncorrectDisk) << w.folder;
    }
    EXPECT_EQ(TInstaller::readDisk(2, d2, s, &f), 1);

    // Unattended, a disk without its folder or with the wrong one fails.
    TUnattendedOptions options;
    options.destination = root + "/inst";
    std::ostringstream log;
    // The first script announces three disks and no folder is given for the second, so the message
    // has to name the option that is lacking.
    EXPECT_EQ(installUnattended(d1, options, log, log, &f), 0);
    EXPECT_NE(f.text().find("--source-disk 2"), std::string::npos) << f.text();
    // Disk 2 is now right, but disk 3 points to the same folder, whose script says 2.
    options.diskFolders = {{2, d2}, {3, d2}};
    EXPECT_EQ(installUnattended(d1, options, log, log, &f), 0);
    EXPECT_EQ(f.text(), kIncorrectDisk);
    EXPECT_FALSE(fs::exists(root + "/inst")) << "the disks are checked before anything is made";
}

TEST_F(SetupFixture, TooLittleSpaceCreatesNothing) {
    std::string d1 = root + "/disk1";
    // A thousand terabytes.
    write(d1 + "/setup.inf", "[destination]\nsize=999999999\n[unpacked]\nfile1=a\n");
    write(d1 + "/a", "a");
    TInstaller installer(script(d1), d1);
    TFailure f;
    // The size in the script is in KB, as the message shows. prepare compares it with the free
    // space before it makes any folder, so not even the parent inst appears.
    EXPECT_EQ(installer.prepare(root + "/inst/x", &f), 0);
    EXPECT_NE(f.text().find("999999999 KB"), std::string::npos) << f.text();
    EXPECT_FALSE(fs::exists(root + "/inst"));
    // The same installer can be asked again after a refusal. The size is still too large here, yet
    // the line break is what gets reported. The uninstall record holds one path to a line, and
    // such a name would be split in it.
    EXPECT_EQ(installer.prepare(root + "/inst/a\nb", &f), 0);
    EXPECT_NE(f.describe().find("line break"), std::string::npos) << f.describe();
    EXPECT_FALSE(fs::exists(root + "/inst"));
}

TEST_F(SetupFixture, AFailedCopyNamesTheFileStopsAndLeavesNoHalfFile) {
    std::string d1 = root + "/disk1";
    write(d1 + "/setup.inf", "[unpacked]\nfile1=a\nfile2=gone\nfile3=c\nfile4=d\n");
    write(d1 + "/a", "a");
    write(d1 + "/c", "c");
    write(d1 + "/d", "d");
    std::string dest = root + "/inst";
    TInstaller installer(script(d1), d1);
    TFailure f;
    ASSERT_EQ(installer.prepare(dest, &f), 1);
    // The first file is copied and the second is not on the disk, so installDisk returns 0 there.
    // What is already installed stays in place and is not rolled back; undoing it is left to the
    // uninstaller.
    EXPECT_EQ(installer.installDisk(1, installer.first(), d1, {}, &f), 0);
    EXPECT_NE(f.describe().find(d1 + "/gone"), std::string::npos) << f.describe();
    EXPECT_NE(f.describe().find("No such file"), std::string::npos) << f.describe();
    EXPECT_TRUE(fs::exists(dest + "/a"));
    EXPECT_FALSE(fs::exists(dest + "/c")) << "copying stops at the failure";

    // A folder in the way of the final name: the copy cannot be renamed,
    // and its temporary file goes.
    fs::create_directories(dest + "/c/x");
    write(d1 + "/setup.inf", "[unpacked]\nfile1=c\n");
    // The script to install is an argument, so the installer made from the old script works
    // through the new list here, in the destination it prepared before.
    EXPECT_EQ(installer.installDisk(1, script(d1), d1, {}, &f), 0);
    EXPECT_NE(f.describe().find(dest + "/c"), std::string::npos) << f.describe();
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dest))
        names.insert(e.path().filename().string());
    // a comes from the first run, c is the folder in the way, untouched, and the record is the
    // third name. A fourth would be a temporary file left behind.
    EXPECT_EQ(names, (std::set<std::string>{"a", "c", "setup.uninstall"}));

    // A file system that takes no more: the copy stops with the system's
    // reason and no part of the file is left.
    std::string big(size_t{256} * 1024, 'x');
    write(d1 + "/big", big);
    write(d1 + "/setup.inf", "[unpacked]\nfile1=big\n");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again. The limit of 64 KB stops the 256 KB file partway. Passing it also raises
    // SIGXFSZ, which by default ends the process, so EFBIG can be seen only where that signal does
    // not take its default action.
    small.rlim_cur = rlim_t{64} * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit restored before anything is checked. The limit holds for
    // the whole process and would also cut off other files written meanwhile, such as test output
    // sent to a file.
    int copied = installer.installDisk(1, script(d1), d1, {}, &f);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(f.error, EFBIG) << f.describe();
    EXPECT_NE(f.describe().find(dest + "/big"), std::string::npos) << f.describe();
    EXPECT_FALSE(fs::exists(dest + "/big"));

    // What was installed before the failure can still be undone.
    fs::remove_all(dest + "/c");
    ASSERT_EQ(uninstall(dest, nullptr, &f), 1) << f.describe();
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(SetupFixture, CommandsRunWithoutAShellInTheirFolders) {
    std::string d1 = root + "/disk1";
    // The prerun line has a semicolon and a variable that a shell would act on. Without a shell,
    // ";echo" and "$HOME" must reach the program as plain arguments, and only the double quotes
    // are interpreted.
    write(d1 + "/setup.inf", "[Title]\ndoccmd=viewer readme.txt\n[postinstall]\n"
                             "prerun=pre \"two words\" ;echo $HOME\nrun=bin/post x\n"
                             "[unpack]\nunpack=unpk\ncmd=unpk -d \"out dir\"\n"
                             "[packed]\nfile1=bin/post\n");
    writeRecorder(d1 + "/viewer");
    writeRecorder(d1 + "/pre");
    writeRecorder(d1 + "/unpk");
    writeRecorder(d1 + "/bin/post");
    std::string dest = root + "/inst";
    TInstaller installer(script(d1), d1);
    TFailure f;
    // The prerun and document commands start before prepare, when there is no destination yet, so
    // they run in the disk's folder.
    pid_t pid = installer.startPrerun(&f);
    ASSERT_GT(pid, 0) << f.describe();
    EXPECT_EQ(waitCommand(pid, "pre"), 0);
    EXPECT_EQ(recorded("pre"), d1 + "\ntwo words\n;echo\n$HOME\n");
    pid = installer.startDocument(&f);
    ASSERT_GT(pid, 0) << f.describe();
    EXPECT_EQ(waitCommand(pid, "viewer"), 0);
    EXPECT_EQ(recorded("viewer"), d1 + "\nreadme.txt\n");

    ASSERT_EQ(installer.prepare(dest, &f), 1);
    ASSERT_EQ(installer.installDisk(1, installer.first(), d1, {}, &f), 1) << f.describe();
    // The record is read at once, without waiting, because installDisk itself waits for the
    // unpacking program. The arguments show that the cmd line was used rather than the bare unpack
    // name.
    EXPECT_EQ(recorded("unpk"), dest + "\n-d\nout dir\n");
    pid = installer.startRun(&f);
    ASSERT_GT(pid, 0) << f.describe();
    EXPECT_EQ(waitCommand(pid, "post"), 0);
    EXPECT_EQ(recorded("post"), dest + "\nx\n");

    // A program that is not there, and one that fails, are reported.
    TCommandStart missing{"no-such-program-anywhere a", dest, {dest}, false};
    EXPECT_EQ(startCommand(missing, &f), -1);
    EXPECT_NE(f.describe().find("no-such-program-anywhere"), std::string::npos);
    write(d1 + "/bad", "#!/bin/sh\nexit 3\n", true);
    TCommandStart bad{"bad", d1, {d1}, false};
    // runCommand waits for the program and turns an exit status other than 0 into a failure, while
    // startCommand, above and below, reports only that a program could not be started.
    EXPECT_EQ(runCommand(bad, &f), 0);
    EXPECT_NE(f.describe().find("status 3"), std::string::npos) << f.describe();
    // A file that is there but cannot be run.
    write(d1 + "/plain", "text");
    // The file has no execute permission. That must be known when startCommand returns, as -1, and
    // not only later through the exit status of a child.
    TCommandStart plain{"./plain", d1, {}, false};
    EXPECT_EQ(startCommand(plain, &f), -1);
}

// A percent sign begins a field code in an Exec line, so a literal one is doubled, which needs no
// quotes. Spaces and reserved characters need double quotes, and inside these the quote, the
// dollar and the backslash get a backslash: $HOME becomes "\$HOME". An empty argument must be
// written as a pair of quotes or it would vanish.
TEST(DesktopEntry, ExecArgumentsAreQuotedAsDesktopEntriesWantThem) {
    struct {
        const char* argument;
        const char* written;
    } cases[] = {
        {"/opt/tb/tourbook", "/opt/tb/tourbook"},
        {"/home/a b/tourbook", "\"/home/a b/tourbook\""},
        {"100%", "100%%"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"$HOME", "\"\\$HOME\""},
        {"a\\b", "\"a\\\\b\""},
        {"", "\"\""},
        {"it's", "\"it's\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(c.argument), c.written) << c.argument;
}

TEST_F(SetupFixture, MenuEntriesPassTheValidatorWithTheDefaultGroup) {
#ifndef DESKTOP_FILE_VALIDATE
// The build may define the path of the validator; this fallback lets the test compile where it
// does not.
#define DESKTOP_FILE_VALIDATE ""
#endif
    std::string dest = root + "/inst/with space";
    fs::create_directories(dest);
    TInstallRecord record;
    TFailure f;
    // No TInstaller takes part here, so the test opens the record itself. writeMenuEntries needs
    // it to note the files it makes.
    ASSERT_EQ(record.open(dest, &f), 1);
    // No [progman]: the group keeps its default and the items their title.
    TSetupScript s;
    // The second description holds é as the single byte E9. Desktop entries are UTF-8, so the name
    // has to be written as the two bytes C3 A9.
    ASSERT_EQ(parseSetupScript("[progman]\nexec1=tb \"a b\" 50%\nexec2=tb\ndescription2=Caf\xe9\n",
                               s, "setup.inf", &f),
              1);
    ASSERT_EQ(writeMenuEntries(s.group, s.items, dest, record, &f), 1) << f.describe();
    std::string stem = menuFileStem("Windows Applications");
    std::string apps = home + "/.local/share/applications/";
    std::string first = read(apps + stem + "-1.desktop");
    EXPECT_NE(first.find("Name=Program\n"), std::string::npos) << first;
    // The destination has a space, so the program path is quoted in Exec and 50% becomes 50%%. The
    // same folder stands unquoted in Path, which is a plain value and not a command line.
    EXPECT_NE(first.find("Exec=\"" + dest + "/tb\" \"a b\" 50%%\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Path=" + dest + "\n"), std::string::npos) << first;
    EXPECT_NE(read(apps + stem + "-2.desktop").find("Name=Caf\xc3\xa9\n"), std::string::npos);
    std::string directory = read(home + "/.local/share/desktop-directories/" + stem + ".directory");
    EXPECT_NE(directory.find("Name=Windows Applications\n"), std::string::npos) << directory;

    // The skip comes after the checks of the contents, so those still count on a machine without
    // the validator.
    if (std::string(DESKTOP_FILE_VALIDATE).empty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    for (const std::string& file :
         {apps + stem + "-1.desktop", apps + stem + "-2.desktop",
          home + "/.local/share/desktop-directories/" + stem + ".directory"}) {
        // This command does go through a shell, and the destination of the output is a file so
        // that a failure can show what the validator said.
        std::string command =
            std::string(DESKTOP_FILE_VALIDATE) + " '" + file + "' >'" + root + "/validate' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << file << ": " << read(root + "/validate");
    }
}

} // namespace
