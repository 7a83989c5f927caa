/*
 * Keeps a text record of created paths on disk and later undoes an installation from it. During
 * installation, entries are appended one at a time, with a list in memory to suppress repeats.
 * Uninstalling reads the file afresh, removes the files, then the record, then the folders in
 * reverse order. Since the record is plain text, its paths are compared with the destination and
 * the user's menu folders before anything is removed.
 */
#include "setup/installrecord.h"

#include "setup/fileutil.h"
#include "setup/inifile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// A value that is unset, empty or relative is ignored in favour of the fallback under the home
// folder, so the result does not depend on the working folder.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return homeFolder() + fallback;
}

// Tests by text that path lies strictly below folder. The added "/" keeps "/opt/tour2" from
// counting as under "/opt/tour", and ".." parts are refused because "/opt/tour/../x" would match
// the prefix yet lead outside. The length test also ensures at least three characters for the
// comparison with "/..".
bool isUnder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1)
        return false;
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0 && path.find("/../") == std::string::npos &&
           path.compare(path.size() - 3, 3, "/..") != 0;
}

// The folders whose entries an uninstallation may remove: the
// destination, the menu folders and whatever lies in them.
bool mayRemove(const std::string& path, const std::string& destination) {
    // These four are accepted as folders in their own right. Of what lies in "menus", just
    // "applications-merged" and its contents are accepted.
    for (const std::string& folder :
         {userDataHome() + "/applications", userDataHome() + "/desktop-directories",
          userConfigHome() + "/menus", userConfigHome() + "/menus/applications-merged"}) {
        if (path == folder)
            return true;
    }
    return path == destination || isUnder(path, destination) ||
           isUnder(path, userDataHome() + "/applications") ||
           isUnder(path, userDataHome() + "/desktop-directories") ||
           isUnder(path, userConfigHome() + "/menus/applications-merged");
}

// True when folder lies above the destination or a menu folder.
bool holdsPlaceOfInstallation(const std::string& folder, const std::string& destination) {
    // Covers parents made on the way: with the destination "/home/u/a/b", the folder "/home/u/a"
    // fails mayRemove but is accepted here. uninstall uses this test for folders alone, which it
    // removes only when empty.
    for (const std::string& place :
         {destination, userDataHome() + "/applications", userDataHome() + "/desktop-directories",
          userConfigHome() + "/menus/applications-merged"}) {
        if (isUnder(place, folder))
            return true;
    }
    return false;
}

} // namespace

std::string userDataHome() {
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string userConfigHome() {
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

int TInstallRecord::open(const std::string& destination, TFailure* failure) {
    recordPath_ = destination + "/" + kInstallRecordName;
    // Entries of an earlier installation stay in the file but are not loaded, so contains knows
    // just the paths added since this call. A path may therefore appear twice in the file, which
    // uninstall tolerates.
    paths_.clear();
    int fd = ::open(recordPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(failure, systemFailure("create", recordPath_, errno));
    ::close(fd);
    return 1;
}

bool TInstallRecord::contains(const std::string& path) const {
    return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
}

// Opens and closes the file for each entry, so no descriptor is held between calls. A path already
// added succeeds without a second line, whatever its kind.
int TInstallRecord::add(const char* kind, const std::string& path, TFailure* failure) {
    if (contains(path))
        return 1;
    std::string line = std::string(kind) + " " + path + "\n";
    // There is no O_CREAT here: open must have created the record, and one that has vanished since
    // is a failure.
    int fd = ::open(recordPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return fail(failure, systemFailure("open", recordPath_, errno));
    ssize_t n = ::write(fd, line.data(), line.size());
    // Saved at once, because close may change errno.
    int error = errno;
    ::close(fd);
    // A short write sets no errno, so it is reported as a full disk. The path joins the list only
    // after the whole line is written, so a failed entry can be tried again.
    if (n != static_cast<ssize_t>(line.size()))
        return fail(failure, systemFailure("write", recordPath_, n < 0 ? error : ENOSPC));
    paths_.push_back(path);
    return 1;
}

int TInstallRecord::addFile(const std::string& path, TFailure* failure) {
    return add("file", path, failure);
}

int TInstallRecord::addDir(const std::string& path, TFailure* failure) {
    return add("dir", path, failure);
}

namespace {

// The files and folders a record names, in the order they were made.
int readRecord(const std::string& recordPath, std::vector<std::string>& files,
               std::vector<std::string>& dirs, TFailure* failure) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(recordPath.c_str(), "rb"), std::fclose);
    if (!file)
        return fail(failure, systemFailure("open", recordPath, errno));
    char line[TIniFile::kMaxLine + 8];
    while (std::fgets(line, sizeof line, file.get())) {
        std::string entry = line;
        if (!entry.empty() && entry.back() == '\n')
            entry.pop_back();
        // The rest of the line after the prefix is the path, blanks included: "file /opt/my
        // tour/a" gives "/opt/my tour/a". Lines with neither prefix are skipped.
        if (entry.compare(0, 5, "file ") == 0) {
            files.push_back(entry.substr(5));
        } else if (entry.compare(0, 4, "dir ") == 0) {
            dirs.push_back(entry.substr(4));
        }
    }
    return 1;
}

// Removes a folder while it is empty; one that holds other files stays.
int removeFolder(const std::string& path, std::vector<std::string>* report, TFailure* failure) {
    // rmdir itself refuses a folder that is not empty, so no separate check is needed that could
    // be out of date by the time of the removal.
    if (::rmdir(path.c_str()) == 0) {
        if (report)
            report->push_back("Removed " + path);
        return 1;
    }
    // A folder already gone counts as success, so repeated entries do no harm.
    if (errno == ENOENT)
        return 1;
    // POSIX allows either error for a folder that is not empty.
    if (errno == ENOTEMPTY || errno == EEXIST) {
        if (report)
            report->push_back("Kept " + path + ": it holds other files");
        return 1;
    }
    return fail(failure, systemFailure("remove", path, errno));
}

} // namespace

int uninstall(const std::string& destinationIn, std::vector<std::string>* report,
              TFailure* failure) {
    std::string destination = expandDestination(destinationIn);
    // Resolves links as prepare does, so that the destination has the spelling used in the record.
    if (char* real = ::realpath(destination.c_str(), nullptr)) {
        destination = real;
        std::free(real);
    }
    std::string recordPath = destination + "/" + kInstallRecordName;
    std::vector<std::string> files, dirs;
    if (!readRecord(recordPath, files, dirs, failure))
        return 0;
    auto say = [&](const std::string& text) {
        if (report)
            report->push_back(text);
    };
    for (const std::string& path : files) {
        // An entry naming the record itself is passed over, as the record must outlast this loop.
        // If a file cannot be removed, the record is still there for another attempt, in which
        // files already gone are skipped through ENOENT.
        if (!mayRemove(path, destination) || path == recordPath) {
            say("Left alone: " + path);
            continue;
        }
        if (::unlink(path.c_str()) == 0) {
            say("Removed " + path);
        } else if (errno != ENOENT) {
            return fail(failure, systemFailure("remove", path, errno));
        }
    }
    // The record goes before the folders, so that the destination can go
    // in its turn when the installation made it.
    if (::unlink(recordPath.c_str()) != 0 && errno != ENOENT)
        return fail(failure, systemFailure("remove", recordPath, errno));
    // Inner folders must go first: with "/opt/tour" recorded before "/opt/tour/doc", going
    // backwards empties the outer one before its own turn.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        // The folders made above the destination and the menu folders to
        // hold them count too.
        if (!mayRemove(*it, destination) && !holdsPlaceOfInstallation(*it, destination)) {
            say("Left alone: " + *it);
        } else if (!removeFolder(*it, report, failure)) {
            return 0;
        }
    }
    return 1;
}
