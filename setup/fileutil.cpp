/*
 * File and folder operations for an installation, built so that a target path shows either its old
 * content or the complete new one. A copy goes block by block into a temporary file beside the
 * target, which is flushed and then renamed over it; a failure on the way removes the temporary
 * file. Folders are made from the outermost missing one inwards, each entered in the install
 * record first when one is given. The remaining functions measure free space and turn a
 * destination into an absolute path.
 */
#include "setup/fileutil.h"

#include "base/atomicfile.h"
#include "setup/installrecord.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A temporary name beside path, unique to this process.
std::string temporaryName(const std::string& path) {
    // The name stays in the target's folder because rename cannot cross file systems. For
    // "/opt/app/a.txt" in process 123 the first name is "/opt/app/.~a.txt.123.1", and the counter
    // keeps later ones apart.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static unsigned counter = 0;
    return dir + "/.~" + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

// Returns 0 or the error number. The signal setting belongs to the whole process, so the previous
// one is put back on the way out.
int writeAll(int fd, const char* data, size_t size) {
    // Under a file-size limit a write fails with "File too large" instead
    // of ending the installer.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);
    int error = 0;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes without an error is reported as a full disk, which also
            // keeps the loop from running forever.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        // A write may take only part of the data, so the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return error;
}

// Writes the file through a temporary name. fill writes the content into
// the open descriptor and returns the TFailure of what went wrong, if any.
template <class Fill>
int writeThroughTemporary(const std::string& path, mode_t mode, TFailure* failure, Fill fill) {
    std::string temp = temporaryName(path);
    // O_EXCL refuses a name that already exists, so no other file is overwritten. The mask drops
    // the file type bits that a mode from fstat carries.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (fd < 0)
        return fail(failure, systemFailure("create", temp, errno));
    TFailure f;
    bool ok = fill(fd, f);
    // The umask may have removed bits from the mode given to open, so the permissions are set
    // again exactly.
    if (ok && ::fchmod(fd, mode & 07777) != 0) {
        f = systemFailure("set the permissions of", temp, errno);
        ok = false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        f = systemFailure("write", path, errno);
        ok = false;
    }
    // The descriptor is closed even after a failure, but a close error is recorded only if nothing
    // failed before, so the first reason is kept.
    if (::close(fd) != 0 && ok) {
        f = systemFailure("write", path, errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        f = systemFailure("rename the copy to", path, errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(failure, f);
    }
    return 1;
}

} // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Works by recursion towards the root. For "/opt/app/data" where only "/opt" exists, the inner
// call records and makes "/opt/app" before this one handles "data". A folder that is already there
// is not recorded.
int makeFolders(const std::string& folder, TInstallRecord* record, TFailure* failure) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return 1;
        TFailure f = systemFailure("create the folder", folder, ENOTDIR);
        return fail(failure, f);
    }
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !makeFolders(folder.substr(0, slash), record, failure))
        return 0;
    // Recorded before it is made, so an interruption between the two steps cannot leave a new
    // folder that the record does not know.
    if (record && !record->addDir(folder, failure))
        return 0;
    // EEXIST is accepted because the folder may have appeared since the stat above.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return fail(failure, systemFailure("create the folder", folder, errno));
    return 1;
}

int writeFileSafely(const std::string& path, const std::string& bytes, TFailure* failure) {
    return replaceFile(path, bytes, failure);
}

int copyFileSafely(const std::string& from, const std::string& to, TFailure* failure) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(failure, systemFailure("open", from, errno));
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = errno;
        ::close(in);
        TFailure f = systemFailure("copy", from, error);
        if (error == 0 || S_ISDIR(st.st_mode))
            f.detail = "it is not a file";
        return fail(failure, f);
    }
    // The copy takes over the permissions of the source. Read errors name the source and write
    // errors the target, and the end of the input is the only successful way out.
    int result = writeThroughTemporary(to, st.st_mode, failure, [&](int fd, TFailure& f) {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                f = systemFailure("read", from, errno);
                return false;
            }
            if (n == 0)
                return true;
            int error = writeAll(fd, buffer, static_cast<size_t>(n));
            if (error) {
                f = systemFailure("write", to, error);
                return false;
            }
        }
    });
    ::close(in);
    return result;
}

// A path that does not exist yet is shortened one part at a time until statvfs accepts a parent,
// so space can be asked for before the folders are made. Returns -1 when even "/" or "." fails.
long long freeKilobytes(const std::string& path) {
    std::string p = path;
    struct statvfs vfs;
    while (::statvfs(p.c_str(), &vfs) != 0) {
        size_t slash = p.find_last_of('/');
        if (slash == std::string::npos) {
            p = ".";
        } else if (slash == 0) {
            p = "/";
        } else {
            p = p.substr(0, slash);
        }
        if (p == "/" || p == ".") {
            if (::statvfs(p.c_str(), &vfs) != 0)
                return -1;
            break;
        }
    }
    // The product is formed in long long before the division: 1000 blocks of 4096 bytes give 4000.
    // f_bavail leaves out blocks reserved for the superuser.
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize) / 1024;
}

std::string expandDestination(const std::string& destination) {
    std::string path = destination;
    // Only "~" alone or before a slash is expanded; "~name" is treated as an ordinary relative
    // path.
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        const char* home = std::getenv("HOME");
        path = std::string(home ? home : "") + path.substr(1);
    }
    if (path.empty() || path.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        path = joinPath(cwd ? cwd : "", path);
        std::free(cwd);
    }
    // Trailing slashes go, but a path that is just "/" keeps its one.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
