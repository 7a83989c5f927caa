// The installer's dialogs through the panel driver: the start dialog, the
// question for a further disk, the end of the installation and the menu
// question; and the program's command line on the built tourbook-setup.
#include "resources/setupids.h"
#include "setup/installer.h"
#include "setup/menuentries.h"
#include "setup/setupdialogs.h"
#include "setupfixture.h"
#include "support/qt/paneldriver.h"

#include <QCoreApplication>
#include <QTest>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Plays an installation through its dialogs and checks what was asked and what reached the disk. A
// test first registers handlers for panels and answers for messages with the driver, then calls
// install(), during which the handlers type into the dialogs and click. Only after it returns are
// the status, messages and files compared. The script is read from d1, so that folder must be set
// and hold a setup.inf before install() is called.
class SetupDialogs : public SetupFixture {
  protected:
    // Two disks with a document viewer and a recorder of the run command.
    void writeTwoDisks(const std::string& run = {}) {
        // The folder names matter: the disk dialog derives its proposal for disk 2 from the number
        // at the end of "disk1".
        d1 = root + "/disk1";
        d2 = root + "/disk2";
        write(d1 + "/setup.inf", "[Title]\nname=Tour Setup\ndoccmd=viewer guide.txt\nnDisks=2\n"
                                 "Disk=1\n[destination]\ndestination=~/tb\n"
                                 "[unpacked]\nfile1=one.txt\n");
        write(d1 + "/one.txt", "1");
        writeRecorder(d1 + "/viewer");
        // An empty run leaves the line "run=" without a command, and the installation then ends
        // with its message. The menu group stands on this last disk, beside the command.
        write(d2 + "/setup.inf", "[Title]\nDisk=2\n[unpacked]\nfile1=two.txt\n"
                                 "[postinstall]\nrun=" +
                                     run + "\n[progman]\ngroup=Tour\nexec1=one.txt\n");
        write(d2 + "/two.txt", "2");
        writeRecorder(d2 + "/runner");
    }
    // Runs the installer inside the driver and returns its status: 0 when finished, 1 when
    // cancelled or failed. The initial -1 is neither, so a run that never assigned the status
    // cannot pass for one of them.
    int install() {
        TInstaller installer(script(d1), d1);
        int status = -1;
        EXPECT_TRUE(driver.runScript([&] { status = installWithDialogs(installer); }));
        return status;
    }
    // Path of the entry for exec1 of the group "Tour". Tests that expect no entry look at the same
    // path that the first test expects to exist.
    std::string menuEntry() const {
        return home + "/.local/share/applications/" + menuFileStem("Tour") + "-1.desktop";
    }

    TPanelDriver driver;
    std::string d1, d2;
};

TEST_F(SetupDialogs, TwoDisksAreInstalledAndTheWrongDiskIsRefused) {
    writeTwoDisks();
    driver.onPanel(kSetupStartResource, [&](TPanelView& p) {
        EXPECT_EQ(p.title(), "Tour Setup");
        EXPECT_EQ(p.text(IDC_SETUPDESTINATION), "~/tb");
        EXPECT_TRUE(p.isVisible(IDC_SETUPVIEWDOC));
        p.replaceText(IDC_SETUPDESTINATION, root + "/inst/tb");
        p.click(IDOK);
    });
    driver.onPanel(kSetupDiskResource, [&](TPanelView& p) {
        EXPECT_NE(p.text(IDC_SETUPDISKPROMPT).find("disk 2"), std::string::npos);
        // "disk1" proposes "disk2"; the first disk is refused.
        EXPECT_EQ(p.text(IDC_SETUPDISKFOLDER), d2);
        p.replaceText(IDC_SETUPDISKFOLDER, d1);
        // The refusal appears while the click is handled, so its answer has to be ready
        // beforehand.
        driver.answerMessage(IDOK);
        p.click(IDOK);
        // ASSERT leaves only this handler, not the test; the steps below need the dialog still
        // open after the refusal.
        ASSERT_TRUE(p.isOpen());
        p.replaceText(IDC_SETUPDISKFOLDER, d2);
        p.click(IDOK);
    });
    driver.answerMessage(IDOK);  // "Installation Complete!"
    driver.answerMessage(IDYES); // the application menu
    EXPECT_EQ(install(), 0);
    // Stops the test on a different count, since the lines below index the messages.
    ASSERT_EQ(driver.messages().size(), 3u);
    EXPECT_EQ(driver.messages()[0].text, "Incorrect disk!");
    EXPECT_EQ(driver.messages()[1].text, "Installation Complete!");
    EXPECT_EQ(driver.messages()[1].style, TMessageStyle::InformationOk);
    EXPECT_EQ(driver.messages()[2].text, "Add programs to the application menu?");
    EXPECT_EQ(driver.messages()[2].style, TMessageStyle::QuestionYesNo);
    for (const TSeenMessage& m : driver.messages())
        EXPECT_EQ(m.caption, "Tour Setup");
    EXPECT_EQ(read(root + "/inst/tb/one.txt"), "1");
    EXPECT_EQ(read(root + "/inst/tb/two.txt"), "2");
    EXPECT_TRUE(fs::exists(menuEntry()));
}

TEST_F(SetupDialogs, RunReplacesTheEndMessageAndNoLeavesTheMenuAlone) {
    writeTwoDisks("runner done");
    driver.onPanel(kSetupStartResource, [&](TPanelView& p) {
        p.replaceText(IDC_SETUPDESTINATION, root + "/inst/tb");
        p.click(IDOK);
    });
    // Accepts the proposed folder unchanged, which works because disk 2 lies beside disk 1 under
    // the next number.
    driver.onPanel(kSetupDiskResource, [&](TPanelView& p) { p.click(IDOK); });
    // One answer is enough: with a run command the menu question is the only message left.
    driver.answerMessage(IDNO);
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Add programs to the application menu?");
    ASSERT_TRUE(waitForRecord("runner"));
    // The run command gets the destination folder, although its program comes from disk 2; prerun
    // and the document command record the folder of disk 1 instead.
    EXPECT_EQ(recorded("runner"), root + "/inst/tb\ndone\n");
    EXPECT_FALSE(fs::exists(menuEntry()));
}

TEST_F(SetupDialogs, CancellingTheQuestionForADiskEndsTheInstallation) {
    writeTwoDisks();
    driver.onPanel(kSetupStartResource, [&](TPanelView& p) {
        p.replaceText(IDC_SETUPDESTINATION, root + "/inst/tb");
        p.click(IDOK);
    });
    // Disk 1 has been copied by the time this question comes, so cancelling gives status 1 but
    // does not take back one.txt.
    driver.onPanel(kSetupDiskResource, [&](TPanelView& p) { p.click(IDC_SETUPDISKCANCEL); });
    driver.answerMessage(IDOK);
    EXPECT_EQ(install(), 1);
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Setup was not completed.");
    EXPECT_EQ(read(root + "/inst/tb/one.txt"), "1") << "the first disk stays installed";
    EXPECT_FALSE(fs::exists(root + "/inst/tb/two.txt"));
}

TEST_F(SetupDialogs, TheStartDialogRunsPrerunAndTheDocumentAndChecksTheSpace) {
    // The script has no name, so the title falls back to "Setup". Its size of 999999999 KB is
    // close to 1 TB, and the test relies on less than that being free.
    d1 = root + "/disk1";
    write(d1 + "/setup.inf", "[Title]\ndoccmd=viewer guide.txt\n[destination]\nsize=999999999\n"
                             "[postinstall]\nprerun=pre first\n");
    writeRecorder(d1 + "/viewer");
    writeRecorder(d1 + "/pre");
    driver.onPanel(kSetupStartResource, [&](TPanelView& p) {
        EXPECT_EQ(p.title(), "Setup");
        // prerun comes 600 ms after the dialog opens.
        for (int i = 0; i < 200 && !fs::exists(root + "/log/pre"); ++i)
            QTest::qWait(25);
        // The loop waits at most 200 × 25 ms = 5 s. qWait keeps processing events meanwhile,
        // without which a timer in this thread could not fire.
        EXPECT_EQ(recorded("pre"), d1 + "\nfirst\n");
        p.click(IDC_SETUPVIEWDOC);
        driver.answerMessage(IDOK);
        p.replaceText(IDC_SETUPDESTINATION, root + "/inst/tb");
        p.click(IDOK);
        EXPECT_TRUE(p.isOpen()) << "too little space keeps the dialog open";
        p.click(IDC_SETUPEXIT);
    });
    EXPECT_EQ(install(), 1);
    ASSERT_TRUE(waitForRecord("viewer"));
    EXPECT_EQ(recorded("viewer"), d1 + "\nguide.txt\n");
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_NE(driver.messages()[0].text.find("999999999 KB are needed"), std::string::npos)
        << driver.messages()[0].text;
    // The space is checked before anything is created, so not even the parent folder appears.
    EXPECT_FALSE(fs::exists(root + "/inst"));
}

TEST_F(SetupDialogs, WithoutADocumentCommandTheButtonIsHidden) {
    d1 = root + "/disk1";
    // The listed file is never written, so the copy fails, with a message that names its full
    // source path.
    write(d1 + "/setup.inf", "[unpacked]\nfile1=gone.txt\n");
    driver.onPanel(kSetupStartResource, [&](TPanelView& p) {
        EXPECT_FALSE(p.isVisible(IDC_SETUPVIEWDOC));
        p.replaceText(IDC_SETUPDESTINATION, root + "/inst/tb");
        p.click(IDOK);
    });
    driver.answerMessage(IDOK); // the failed copy
    EXPECT_EQ(install(), 1);
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_NE(driver.messages()[0].text.find(d1 + "/gone.txt"), std::string::npos)
        << driver.messages()[0].text;
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::StopOk);
}

// Only a number at the end of the last folder name changes: for disk 10, "disk9/" loses its slash
// and its 9 gives way to 10. A name without a number, or made of nothing else, comes back as it
// was.
TEST(SetupDialogFolders, TheNextDiskIsProposedAfterThePreviousOne) {
    EXPECT_EQ(proposedDiskFolder("/media/disks/disk1", 2), "/media/disks/disk2");
    EXPECT_EQ(proposedDiskFolder("/media/disk9/", 10), "/media/disk10");
    EXPECT_EQ(proposedDiskFolder("/media/cdrom", 2), "/media/cdrom");
    EXPECT_EQ(proposedDiskFolder("/media/1", 2), "/media/1");
}

// The built program: the unattended mode and the uninstaller report on
// stderr and give status 0 only when everything was done.
class SetupProgram : public SetupFixture {
  protected:
    // Runs the program through the shell from the given folder, against which relative paths in
    // the arguments resolve. The arguments are not quoted here, so a caller quotes paths that may
    // hold blanks. Returns the exit status, or -1 when the shell did not exit normally.
    int run(const std::string& folder, const std::string& arguments) {
        std::string command = "cd '" + folder + "' && '" TOURBOOK_SETUP "' " + arguments + " >'" +
                              root + "/out' 2>&1";
        int status = std::system(command.c_str());
        output = read(root + "/out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Both stdout and stderr of the latest run; the next run replaces it.
    std::string output;
};

TEST_F(SetupProgram, UnattendedInstallAndUninstall) {
    std::string d1 = root + "/disk1", d2 = root + "/disk2";
    write(d1 + "/setup.inf", "[Title]\nnDisks=2\n[unpacked]\nfile1=a\n");
    write(d1 + "/a", "a");
    write(d2 + "/setup.inf", "[Title]\nDisk=2\n[unpacked]\nfile1=b\n[progman]\nexec1=a\n");
    write(d2 + "/b", "b");
    // The parent folder exists before the snapshot, so it does not count as something left behind.
    fs::create_directories(root + "/inst");
    std::set<std::string> before = tree();

    // Disk 1 is offered as disk 2, which fails with status 1; the unknown option below is a usage
    // error with status 2.
    EXPECT_EQ(run(d1, "--destination ../inst/x --source-disk 2=" + d1), 1);
    EXPECT_NE(output.find("Incorrect disk!"), std::string::npos) << output;
    EXPECT_EQ(run(d1, "--destination ../inst/x --bogus"), 2);
    EXPECT_NE(output.find("Usage:"), std::string::npos) << output;

    EXPECT_EQ(run(d1, "--destination ../inst/x --source-disk 2=../disk2 --no-menu"), 0) << output;
    EXPECT_NE(output.find("Disk 2: b (1 of 1)"), std::string::npos) << output;
    EXPECT_EQ(read(root + "/inst/x/b"), "b");
    EXPECT_FALSE(fs::exists(home + "/.local/share/applications"));
    // The same folder as ../inst/x above, now seen from root.
    EXPECT_EQ(run(root, "--uninstall inst/x"), 0) << output;
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(run(root, "--uninstall inst/x"), 1) << "nothing is left to undo";
}

TEST_F(SetupProgram, TourbooksOwnDisksInstallWithTheDataBesideTheProgram) {
    const std::string disks = TOURBOOK_DISKS;
    for (int n : {1, 2}) {
        std::string disk = disks + "/disk" + std::to_string(n);
        // Checks the built disks themselves first, so that a missing file is reported by disk and
        // name rather than as a failed installation.
        TSetupScript s = script(disk);
        EXPECT_EQ(s.disk, n);
        for (const std::string& item : s.unpacked)
            EXPECT_TRUE(fs::is_regular_file(disk + "/" + item)) << disk << ": " << item;
    }
    EXPECT_EQ(script(disks + "/disk1").nDisks, 2);

    std::string dest = root + "/inst/tourbook";
    ASSERT_EQ(run(disks + "/disk1", "--destination '" + dest + "' --source-disk 2=../disk2"), 0)
        << output;
    for (const char* file :
         {"tourbook", "tourbook-export", "tourbook-import", "tourbook-setup", "libtourbook-bwcc.so",
          "types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk", "data.tbk",
          "tourbook-help.html", "tourbook.png"})
        EXPECT_TRUE(fs::is_regular_file(dest + "/" + file)) << file;
    // Copying has to keep the execute permission, or the menu entry would start nothing.
    EXPECT_EQ(access((dest + "/tourbook").c_str(), X_OK), 0);
    std::string entry =
        read(home + "/.local/share/applications/" + menuFileStem("Tourbook") + "-1.desktop");
    // The line break in each expected text pins the end of the value: "Exec=" with a longer
    // program name such as tourbook-export would not match.
    EXPECT_NE(entry.find("Name=Tourbook\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=" + dest + "/tourbook\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=" + dest + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=" + dest + "/tourbook.png\n"), std::string::npos) << entry;
    EXPECT_EQ(access((dest + "/tourbook-import").c_str(), X_OK), 0);

    // The installed uninstaller undoes it.
    EXPECT_EQ(run(root, "--help"), 0);
    EXPECT_EQ(run(root, "--version"), 0);
    EXPECT_EQ(output, "tourbook-setup " TOURBOOK_VERSION "\n");
    // The uninstaller runs from the folder it removes, so it must delete its own program file too;
    // the folder is expected to be gone afterwards.
    std::string command = "'" + dest + "/tourbook-setup' --uninstall '" + dest + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_FALSE(fs::exists(home + "/.local/share/applications"));
}

} // namespace
