// Installing from the disks and uninstalling, without windows.
#include "setup/installer.h"

#include "setup/command.h"
#include "setup/fileutil.h"
#include "setup/menuentries.h"

#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Every file and folder under folder (the record excepted), as absolute
// paths; folders carry a trailing "/".
void listTree(const std::string& folder, std::set<std::string>& out) {
    // A folder that cannot be opened adds nothing to out and is not reported.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == kInstallRecordName)
            continue;
        std::string path = joinPath(folder, name);
        // lstat() sees a link as a link, so one to a folder is listed like a file and not entered;
        // the walk cannot leave the tree or go round in a loop.
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The set sorts "sub/" before "sub/a", so installDisk() records a folder ahead of what
            // is in it, and uninstall(), going backwards, meets the inner folders first.
            out.insert(path + "/");
            listTree(path, out);
        } else {
            out.insert(path);
        }
    }
    ::closedir(dir);
}

// True when folder holds nothing but perhaps the record.
bool isEmptyFolder(const std::string& folder) {
    // A folder that cannot be read counts as not empty, so that prepare() does not claim it for
    // the installation.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool empty = true;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != kInstallRecordName &&
            name != kInstallRecordTemporary) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

bool fileExists(const std::string& path) {
    // Unlike listTree(), this follows links, so a link to an ordinary file counts as one.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The common part of the three start methods. The command is started and not waited for, and an
// empty key is a failure, so callers for whom the key is optional test it first.
pid_t startKey(const std::string& commandLine, bool maximised, const std::string& workingDir,
               std::vector<std::string> searchDirs, TFailure* failure) {
    if (commandLine.empty()) {
        TFailure f;
        f.step = "run";
        f.detail = "there is no command";
        fail(failure, f);
        return -1;
    }
    TCommandStart c;
    c.commandLine = commandLine;
    c.workingDir = workingDir;
    c.searchDirs = std::move(searchDirs);
    c.maximised = maximised;
    return startCommand(c, failure);
}

} // namespace

// last_ and lastSource_ are copied from the members, not from the parameters, which have been
// moved from by then. This relies on first_ and firstSource_ being declared before them in the
// class.
TInstaller::TInstaller(TSetupScript first, std::string firstSource)
    : first_(std::move(first)), firstSource_(std::move(firstSource)), last_(first_),
      lastSource_(firstSource_) {}

int TInstaller::readDisk(int n, const std::string& folder, TSetupScript& script,
                         TFailure* failure) {
    TFailure f;
    if (!readSetupScript(joinPath(folder, kSetupScriptName), script, &f)) {
        // A folder without a script is simply not the disk; a script that
        // is there but refused says why.
        if (f.error == 0) {
            return fail(failure, f);
        }
        f.message = kIncorrectDisk;
        return fail(failure, f);
    }
    // The number comes from the script itself, so a folder holding another disk of the set is
    // refused even though its script reads well.
    if (script.disk != n) {
        f = TFailure{};
        f.message = kIncorrectDisk;
        f.step = "use";
        f.path = folder;
        f.detail =
            "it holds disk " + std::to_string(script.disk) + ", not disk " + std::to_string(n);
        return fail(failure, f);
    }
    return 1;
}

int TInstaller::prepare(const std::string& destination, TFailure* failure) {
    // From here on destination_ has no trailing "/", which the path cutting in installDisk() and
    // the walk up the folders below count on.
    destination_ = expandDestination(destination);
    // The record keeps a path a line; a line break in a name would break it.
    if (destination_.find_first_of("\r\n") != std::string::npos) {
        TFailure f;
        f.step = "install into";
        f.path = destination_;
        f.detail = "the folder's name holds a line break";
        return fail(failure, f);
    }
    // A script with no size asks for no check, and an unknown amount of free space (-1) does not
    // stop the installation.
    if (first_.size > 0) {
        long long free = freeKilobytes(destination_);
        if (free >= 0 && free < first_.size) {
            TFailure f;
            f.step = "install into";
            f.path = destination_;
            f.detail = "there are " + std::to_string(free) + " KB free, and " +
                       std::to_string(first_.size) + " KB are needed";
            return fail(failure, f);
        }
    }
    // The record lives in the destination, which must exist first; the
    // folders made for it are added once the record is open.
    std::vector<std::string> made;
    {
        std::string p = destination_;
        struct stat st;
        // Walks up from the destination until a folder exists, putting each missing one in front.
        // With only "/opt" there, "/opt/a/b" gives "/opt/a", "/opt/a/b": outer folders first,
        // which uninstall() undoes from the end.
        while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
            made.insert(made.begin(), p);
            size_t slash = p.find_last_of('/');
            p = slash == std::string::npos || slash == 0 ? std::string() : p.substr(0, slash);
        }
    }
    // An empty destination is the installation's too: one killed before its
    // record named it left it so, holding at most a record of nothing, and
    // nothing of the user's is in it.
    if (made.empty() && isEmptyFolder(destination_))
        made.push_back(destination_);
    // No record is passed because it cannot be opened until its folder exists; the list in made
    // stands in for it.
    if (!makeFolders(destination_, nullptr, failure))
        return 0;
    // One spelling of the place, whatever links lead to it, so that the
    // uninstaller finds it under its own.
    if (char* real = ::realpath(destination_.c_str(), nullptr)) {
        destination_ = real;
        std::free(real);
    }
    if (!record_.open(destination_, failure))
        return 0;
    for (const std::string& folder : made) {
        // Each folder is resolved like destination_ itself, so the record holds the same spelling
        // whatever link was used. If that fails the path is recorded as it was given.
        char* real = ::realpath(folder.c_str(), nullptr);
        int added = record_.addDir(real ? real : folder, failure);
        std::free(real);
        if (!added)
            return 0;
    }
    return 1;
}

int TInstaller::installDisk(int n, const TSetupScript& disk, const std::string& folder,
                            const TProgress& progress, TFailure* failure) {
    // Naming an unpacking program is not enough: it must also be on the disk, or the [unpacked]
    // list is used and no program is run.
    bool packed = !disk.unpack.empty() && fileExists(joinPath(folder, disk.unpack));
    const std::vector<std::string>& items = packed ? disk.packed : disk.unpacked;
    TCopyProgress p;
    p.disk = n;
    p.count = static_cast<int>(items.size());
    for (const std::string& item : items) {
        p.item = item;
        if (progress)
            progress(p);
        std::string keptAs;
        if (!installCopy(record_, joinPath(folder, item), item, keptAs, failure))
            return 0;
        // keptAs is empty unless a file of the user's stayed in place, so most items add no line
        // here.
        noteKept(item, keptAs);
        ++p.index;
    }
    if (packed) {
        std::set<std::string> before, after;
        // Taken after the items were copied, so the comparison below finds only paths that
        // appeared while the program ran; the copied items are already in the record.
        listTree(destination_, before);
        TCommandStart c;
        // The path is put in quotes because the disk's folder may have blanks in its name.
        c.commandLine = disk.cmd.empty() ? "\"" + joinPath(folder, disk.unpack) + "\"" : disk.cmd;
        c.workingDir = destination_;
        c.searchDirs = {destination_, folder};
        int ran = runCommand(c, failure);
        // Whatever the unpacking made is the installation's, even when it
        // failed half way.
        listTree(destination_, after);
        for (const std::string& path : after) {
            if (before.count(path))
                continue;
            // Cuts off the destination and its "/": with "/opt/app", 8 characters,
            // "/opt/app/bin/x" is cut at 9 and gives "bin/x".
            if (!recordUnpacked(path.substr(destination_.size() + 1), failure))
                return 0;
        }
        if (!ran)
            return 0;
    }
    // Set only once the disk is complete, so after a failure last() still gives the disk before
    // it.
    last_ = disk;
    lastSource_ = folder;
    if (progress) {
        // A closing call with an empty item and index equal to count tells the listener that the
        // disk is done.
        p.item.clear();
        progress(p);
    }
    return 1;
}

int TInstaller::recordUnpacked(const std::string& path, TFailure* failure) {
    // The trailing "/" from listTree() is the only mark of a folder, and the record keeps folders
    // without it. path must not be empty.
    if (path.back() == '/')
        return record_.addDir(path.substr(0, path.size() - 1), failure);
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // With no record given, a missing parent is a failure and is not made.
    const int dir = openFolderBeneath(record_.folder(), destination_, parent, nullptr, failure);
    if (dir < 0)
        return 0;
    std::string digest;
    const int found =
        digestAt(dir, path.substr(slash == std::string::npos ? 0 : slash + 1), digest);
    ::close(dir);
    // Only what can be told again later is the installation's.
    return found == 1 ? record_.addFile(path, digest, failure) : 1;
}

void TInstaller::noteKept(const std::string& path, const std::string& keptAs) {
    if (!keptAs.empty())
        kept_.push_back("Kept your " + path + "; the shipped copy is " + keptAs);
}

int TInstaller::checkHasWork(const TSetupScript& script, const std::string& path,
                             TFailure* failure) {
    // More than one disk is enough by itself, since the files may be listed only in the scripts of
    // later disks.
    if (script.nDisks > 1 || !script.packed.empty() || !script.unpacked.empty() ||
        !script.unpack.empty() || !script.cmd.empty() || !script.prerun.empty() ||
        !script.run.empty() || !script.doccmd.empty() || !script.items.empty())
        return 1;
    TFailure f;
    f.step = "install from";
    f.path = path;
    f.detail = "it names no files to install and no commands to run";
    return fail(failure, f);
}

pid_t TInstaller::startDocument(TFailure* failure) const {
    return startKey(first_.doccmd, first_.docmax != 0, firstSource_, {firstSource_}, failure);
}

pid_t TInstaller::startPrerun(TFailure* failure) const {
    return startKey(first_.prerun, first_.premax != 0, firstSource_, {firstSource_}, failure);
}

// Runs in the destination and looks there before the last disk's folder, whereas the other two
// start methods use only the first disk. It needs prepare() and the last installDisk() to have
// run.
pid_t TInstaller::startRun(TFailure* failure) const {
    return startKey(last_.run, last_.postmax != 0, destination_, {destination_, lastSource_},
                    failure);
}

int TInstaller::addMenuEntries(TFailure* failure) {
    // Needs prepare() first, for the destination and the open record, and all disks installed, so
    // that last_ is the last disk's script.
    return writeMenuEntries(last_.group, last_.items, destination_, record_, failure, &kept_);
}

int installUnattended(const std::string& firstSource, const TUnattendedOptions& options,
                      std::ostream& log, std::ostream& said, TFailure* failure) {
    TSetupScript first;
    const std::string scriptPath = joinPath(firstSource, kSetupScriptName);
    if (!readSetupScript(scriptPath, first, failure) ||
        !TInstaller::checkHasWork(first, scriptPath, failure))
        return 0;
    // Every disk is found and checked before anything is made.
    std::vector<std::pair<TSetupScript, std::string>> disks{{first, firstSource}};
    // Disk 1 is in the list already, so disk n lands at index n - 1, which the copying loop below
    // turns back into i + 1.
    for (int n = 2; n <= first.nDisks; ++n) {
        auto it = options.diskFolders.find(n);
        if (it == options.diskFolders.end()) {
            TFailure f;
            f.message = "No folder was given for disk " + std::to_string(n) + " (--source-disk " +
                        std::to_string(n) + "=DIR).";
            return fail(failure, f);
        }
        TSetupScript disk;
        if (!TInstaller::readDisk(n, it->second, disk, failure))
            return 0;
        disks.emplace_back(disk, it->second);
    }
    TInstaller installer(first, firstSource);
    if (!installer.prepare(options.destination, failure))
        return 0;
    log << first.name << ": installing into " << installer.destination() << "\n";
    if (!first.prerun.empty()) {
        if (installer.startPrerun(failure) < 0)
            return 0;
        log << "Started " << first.prerun << "\n";
    }
    // The closing call of each disk has no item and is not logged. index counts the items done, so
    // the one being copied is index + 1.
    auto progress = [&](const TCopyProgress& p) {
        if (!p.item.empty()) {
            log << "Disk " << p.disk << ": " << p.item << " (" << p.index + 1 << " of " << p.count
                << ")\n";
        }
    };
    for (size_t i = 0; i < disks.size(); ++i) {
        if (!installer.installDisk(static_cast<int>(i) + 1, disks[i].first, disks[i].second,
                                   progress, failure)) {
            return 0;
        }
    }
    // The command replaces the closing line in the log: only a script without one gets
    // "Installation Complete!".
    if (!installer.last().run.empty()) {
        if (installer.startRun(failure) < 0)
            return 0;
        log << "Started " << installer.last().run << "\n";
    } else {
        log << "Installation Complete!\n";
    }
    if (options.menu) {
        if (!installer.addMenuEntries(failure))
            return 0;
        log << "Added \"" << installer.last().group << "\" to the application menu\n";
    }
    // Reached only when everything succeeded; on an earlier return the kept files are not listed.
    for (const std::string& line : installer.kept())
        said << line << "\n";
    return 1;
}
