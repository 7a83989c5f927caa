// The installer's dialogs, one after another, around the installation.
#include "setup/setupdialogs.h"

#include "base/charset.h"
#include "base/host.h"
#include "platform/qt/failurebox.h"
#include "platform/qt/windowsystem.h"
#include "resources/registration.h"
#include "resources/tourbkid.h"
#include "setup/installer.h"
#include "setup/setupdiskdlg.h"
#include "setup/setupprogressdlg.h"
#include "setup/setupstartdlg.h"

#include <memory>

namespace {

// Leads the user through an installation and gives the program's status. runSetupDialogs starts
// the window system, reads the first disk's script and makes the installer; installWithDialogs
// then runs the start dialog, copyDisks, the closing messages and the menu question over that one
// installer. The order matters: the start dialog prepares the destination before anything is
// copied, and the last disk's script, which decides how the installation ends, is asked for only
// after the copying.
constexpr const char* kNotCompleted = "Setup was not completed.";

// Copies every disk, asking for the folder of each one after the first.
int copyDisks(TInstaller& installer) {
    const std::string& caption = installer.first().name;
    auto progress = std::make_unique<TSetupProgressDlg>(nullptr, caption);
    progress->Create();
    progress->Show();
    std::string folder = installer.firstSource();
    for (int n = 1; n <= installer.diskCount(); ++n) {
        // Starts as the first disk's script; for a further disk the dialog replaces both disk and
        // folder through references, and installDisk then works with the accepted ones.
        TSetupScript disk = installer.first();
        if (n > 1) {
            // folder still holds the place of the disk before, so a folder the user corrected is
            // the base of the next proposal.
            folder = proposedDiskFolder(folder, n);
            if (ExecDialog(new TSetupDiskDlg(progress.get(), n, folder, disk, caption)) != IDOK) {
                messageBox(kNotCompleted, TMessageStyle::ExclamationOk, caption.c_str());
                return 0;
            }
        }
        TFailure failure;
        auto show = [&](const TCopyProgress& p) { progress->update(p); };
        if (!installer.installDisk(n, disk, folder, show, &failure)) {
            reportStop(failure, caption);
            return 0;
        }
    }
    return 1;
}

} // namespace

std::string proposedDiskFolder(const std::string& previous, int n) {
    size_t end = previous.size();
    // Slashes at the end are passed over, though a lone "/" stays: "/mnt/disk1/" with n = 2 gives
    // "/mnt/disk2".
    while (end > 1 && previous[end - 1] == '/')
        --end;
    size_t digits = end;
    while (digits > 0 && previous[digits - 1] >= '0' && previous[digits - 1] <= '9')
        --digits;
    // A name without a number at its end, or one of digits alone below a folder, such as
    // "/media/1", is returned unchanged.
    if (digits == end || (digits > 0 && previous[digits - 1] == '/'))
        return previous;
    return previous.substr(0, digits) + std::to_string(n);
}

int installWithDialogs(TInstaller& installer) {
    if (ExecDialog(new TSetupStartDlg(nullptr, installer)) != IDOK)
        return 1;
    if (!copyDisks(installer))
        return 1;
    const std::string& caption = installer.first().name;
    const TSetupScript& last = installer.last();
    TFailure failure;
    // The files of the user's that were kept are named at the end, in the
    // message that ends the installation or, when a program replaces it,
    // in one of their own.
    std::string keptLines;
    for (const std::string& line : installer.kept())
        keptLines += "\n" + line;
    if (!last.run.empty()) {
        // Each kept line was added with a line break before it, so substr(1) drops the first one;
        // the completion message below keeps it to leave an empty line.
        if (!keptLines.empty()) {
            messageBox(keptLines.substr(1).c_str(), TMessageStyle::InformationOk, caption.c_str());
        }
        // A program that does not start is reported, but the menu question still follows and the
        // status does not change.
        if (installer.startRun(&failure) < 0)
            reportStop(failure, caption);
    } else {
        std::string done = "Installation Complete!";
        if (!keptLines.empty())
            done += "\n" + keptLines;
        messageBox(done.c_str(), TMessageStyle::InformationOk, caption.c_str());
    }
    // Answering No skips addMenuEntries and still ends with 0.
    if (messageBox("Add programs to the application menu?", TMessageStyle::QuestionYesNo,
                   caption.c_str()) == IDYES &&
        !installer.addMenuEntries(&failure)) {
        reportStop(failure, caption);
        return 1;
    }
    return 0;
}

int runSetupDialogs(int argc, char** argv, const std::string& source) {
    TWindowSystem windowSystem(argc, argv);
    windowSystem.SetProgramIcon(kIconResource);
    registerProgramTemplates();
    TSetupScript first;
    TFailure failure;
    const std::string scriptPath = source + "/" + kSetupScriptName;
    if (!readSetupScript(scriptPath, first, &failure) ||
        !TInstaller::checkHasWork(first, scriptPath, &failure)) {
        // The caption is fixed because the script's own title may not have been read.
        reportStop(failure, "Setup");
        return 1;
    }
    TInstaller installer(first, source);
    return installWithDialogs(installer);
}
