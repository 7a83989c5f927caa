// Replacing a file safely: temporary file, flush, rename, each step with
// its own failure.
#include "base/atomicfile.h"

#include "base/charset.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

// The folder of a path: "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder as the user knows it, absolute where it can be resolved.
std::string folderForUser(const std::string& path) {
    const std::string folder = folderOf(path);
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

// Follows symbolic links from path to the file they finally name, which
// need not exist yet. A relative link is relative to the link's folder.
// Returns 0, or the system's error.
int followLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= sizeof link)
            return ENAMETOOLONG;
        const std::string to(link, static_cast<size_t>(n));
        const size_t slash = target.rfind('/');
        if ((!to.empty() && to[0] == '/') || slash == std::string::npos) {
            target = to;
        } else {
            target = target.substr(0, slash + 1) + to;
        }
    }
    return ELOOP;
}

// A file the user has made read-only: its owner may not write it, or the
// user may not. The owner's bit counts also for a user the system lets
// write anything.
bool isReadOnly(const std::string& path, const struct stat& info) {
    if (!(info.st_mode & S_IWUSR))
        return true;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

// The mode of a new file, as the process would create it.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary files of target are its name, a dot and the six letters
// and digits that mkostemp puts in place of XXXXXX. A suffix of small
// letters alone or of digits alone is taken for a name the user gave
// ("data.tbk.backup", "data.tbk.202612") and never removed; mkostemp makes
// such a suffix about once in two hundred files, which then stays.
bool isTemporaryOf(const std::string& name, const std::string& targetName) {
    if (name.size() != targetName.size() + 7 ||
        name.compare(0, targetName.size(), targetName) != 0 || name[targetName.size()] != '.')
        return false;
    bool small = true, digits = true;
    for (size_t i = targetName.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        const bool isSmall = c >= 'a' && c <= 'z';
        const bool isDigit = c >= '0' && c <= '9';
        if (!isSmall && !isDigit && !(c >= 'A' && c <= 'Z'))
            return false;
        small = small && isSmall;
        digits = digits && isDigit;
    }
    return !small && !digits;
}

// Creates a temporary file from pattern and locks it, so that no other
// program takes it for the leftover of a killed write. A file removed
// between its creation and the lock is made again.
int lockedTemporary(std::string& name, const std::string& pattern) {
    for (;;) {
        name = pattern;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(name.c_str());
            errno = error;
            return -1;
        }
        struct stat byName;
        struct stat byFd;
        if (::stat(name.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 &&
            byName.st_ino == byFd.st_ino && byName.st_dev == byFd.st_dev)
            return fd;
        ::close(fd);
    }
}

} // namespace

int removeStaleTemporaries(const std::string& path) {
    std::string target;
    if (followLinks(path, target) != 0)
        return 0;
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name))
            continue;
        const std::string temporary = folder + "/" + entry->d_name;
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info;
        // A writer that runs holds its temporary file locked.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(temporary.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)), target_(path_) {}

TAtomicFile::~TAtomicFile() {
    discard();
}

void TAtomicFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

int TAtomicFile::failWith(TFailure* out, TFailure failure) {
    discard();
    failed_ = true;
    failure_ = failure;
    return fail(out, std::move(failure));
}

int TAtomicFile::open(TFailure* failure) {
    if (failed_)
        return failWith(failure, failure_);
    if (const int error = followLinks(path_, target_))
        return failWith(failure, systemFailure("open the temporary file", path_, error));

    struct stat old;
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failWith(failure, systemFailure("replace", target_, EISDIR));
    if (exists && isReadOnly(target_, old)) {
        TFailure readOnly = systemFailure("replace", target_, EACCES);
        readOnly.kind = TFailureKind::ReadOnly;
        readOnly.detail = "the file is read-only";
        readOnly.message = "The file " + target_ + " is read-only.";
        return failWith(failure, readOnly);
    }

    // Beside the file it replaces, so that the rename stays on one file
    // system and the file is never missing or half written.
    const std::string pattern = target_ + ".XXXXXX";
    // What killed writes left of this file goes first.
    removeStaleTemporaries(target_);
    std::string name;
    fd_ = lockedTemporary(name, pattern);
    if (fd_ < 0) {
        const int error = errno;
        TFailure f = systemFailure("open the temporary file", pattern, error);
        if (error == EACCES || error == EPERM || error == EROFS) {
            // The file could be written in place, but not replaced safely.
            const std::string folder = folderForUser(target_);
            f.kind = TFailureKind::FolderReadOnly;
            f.detail = "the folder " + folder + " must be writable to save";
            f.message =
                ("The folder " + folder + " must be writable to save " + nameOf(target_) + ".");
        }
        return failWith(failure, f);
    }
    temporary_ = name;

    mode_t mode = newFileMode();
    if (exists) {
        // The owner and group stay as they were where this process may set
        // them; a user who may not give the file away can often still keep
        // its group. Setting the owner clears the set-id bits, so the mode
        // comes after.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The new file then belongs to the user who saves it.
        }
        mode = old.st_mode & 07777;
    }
    if (::fchmod(fd_, mode) != 0)
        return failWith(failure, systemFailure("open the temporary file", temporary_, errno));
    return 1;
}

int TAtomicFile::write(const char* data, size_t size, TFailure* failure) {
    if (failed_)
        return failWith(failure, failure_);
    if (fd_ < 0)
        return failWith(failure, systemFailure("write", target_, EBADF));
    if (const int error = writeFully(fd_, data, size))
        return failWith(failure, systemFailure("write", target_, error));
    return 1;
}

int TAtomicFile::commit(TFailure* failure) {
    if (failed_)
        return failWith(failure, failure_);
    if (fd_ < 0)
        return failWith(failure, systemFailure("commit", target_, EBADF));
    if (::fsync(fd_) != 0)
        return failWith(failure, systemFailure("commit", target_, errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return failWith(failure, systemFailure("commit", target_, errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failWith(failure, systemFailure("commit", target_, errno));
    temporary_.clear();
    // Makes the rename itself durable. The file is replaced by now, so a
    // folder that cannot be flushed does not undo the save.
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 1;
}

int writeFully(int fd, const char* data, size_t size) {
    // Under a file-size limit the system ends a process that writes past it
    // unless the signal is ignored; ignored, the write fails with EFBIG and
    // is reported like any other error.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);
    int error = 0;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return error;
}

int replaceFile(const std::string& path, const std::string& data, TFailure* failure) {
    TAtomicFile file(path);
    return file.open(failure) && file.write(data, failure) && file.commit(failure);
}
