// Copying, creating and removing the files of an installation relative to its destination.
#include "setup/fileutil.h"

#include "base/atomicfile.h"

#include "setup/installrecord.h"
#include "setup/sha256.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Puts files in place so that a target name holds either its old content or the whole new one, and
// a file of the user's is left as it is. installCopy and installText work out the digest first and
// give installFile a function that writes the content; installFile opens the parent folder,
// chooseTarget picks the name, and writeAndRename fills a temporary file there and renames it. The
// TInstallRecord is told of folders, temporary files and targets before they appear, so its calls
// must keep their place in the order. Folders below the destination are opened one step at a time
// without following links.
constexpr const char* kLinkRefused =
    "it is a symbolic link, and links inside the destination are not followed";

// Returns 0 or an error number, which the callers hand to systemFailure.
int writeAll(int fd, const char* data, size_t size) {
    return writeFully(fd, data, size);
}

// Closes a descriptor when it goes out of scope.
struct TDescriptor {
    int fd = -1;
    explicit TDescriptor(int f) : fd(f) {}
    ~TDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
};

// fail() for the functions that return a descriptor.
int failDescriptor(TFailure* out, TFailure failure) {
    fail(out, std::move(failure));
    return -1;
}

TFailure linkFailure(const std::string& step, const std::string& path) {
    TFailure f;
    f.step = step;
    f.path = path;
    f.error = ELOOP;
    f.detail = kLinkRefused;
    return f;
}

// The digest of the file from, read once before it is copied, so that the
// shipped content is known before the place to write it is chosen.
int digestOfFile(const std::string& from, std::string& digest, mode_t& mode, TFailure* failure) {
    TDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return fail(failure, systemFailure("open", from, errno));
    struct stat st;
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        TFailure f = systemFailure("copy", from, errno);
        f.detail = "it is not a file";
        return fail(failure, f);
    }
    // Still holds the file type bits; writeAndRename masks them off with 07777.
    mode = st.st_mode;
    TSha256 sha;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(failure, systemFailure("read", from, errno));
        if (n == 0)
            break;
        sha.add(buffer, static_cast<size_t>(n));
    }
    digest = sha.hex();
    return 1;
}

// Where the shipped file with this digest goes in the folder open as dir,
// which holds path's parent: path's own name, unless a file of the user's
// stands there (added to the record as kept), then "NAME.new" and on.
int chooseTarget(TInstallRecord& record, int dir, const std::string& parent,
                 const std::string& name, const std::string& digest, std::string& target,
                 TFailure* failure) {
    auto inParent = [&](const std::string& n) { return parent.empty() ? n : parent + "/" + n; };
    // For "app" the candidates are "app", "app.new", "app.new2" and so on up to "app.new99".
    for (int n = 0; n < 100; ++n) {
        std::string candidate =
            n == 0 ? name : name + ".new" + (n == 1 ? std::string() : std::to_string(n));
        const std::string shown = record.fullPath(inParent(candidate));
        struct stat st;
        // Looks at the name itself without following a link, so a link whose target is missing
        // counts as taken, not as free.
        if (::fstatat(dir, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return fail(failure, systemFailure("write", shown, errno));
            target = candidate;
            return 1;
        }
        if (S_ISLNK(st.st_mode))
            return fail(failure, linkFailure("write", shown));
        std::string found;
        // A folder in the way is reported by the rename.
        if (!S_ISREG(st.st_mode) ||
            (digestAt(dir, candidate, found) == 1 &&
             (found == digest || record.wrote(inParent(candidate), found)))) {
            target = candidate;
            return 1;
        }
        // A regular file gets here when its content is neither the shipped one nor one that the
        // record wrote, or when it cannot be read. Only the file at the plain name is added as
        // kept; a foreign ".new" file is just passed over.
        if (n == 0 && !record.addKept(inParent(name), failure))
            return 0;
    }
    TFailure f;
    f.step = "write";
    f.path = record.fullPath(inParent(name));
    f.detail = "every name for the shipped copy beside it is taken";
    return fail(failure, f);
}

// Fills the temporary file temp in the folder open as dir, flushes it and
// renames it to target (see installFile). The record knows the new content
// before it is in place, and the old until it is replaced, so that
// whichever is found there later is the installation's.
template <class Fill>
int writeAndRename(TInstallRecord& record, int dir, const std::string& parent,
                   const std::string& temp, const std::string& target, mode_t mode,
                   const std::string& digest, TFailure* failure, Fill fill) {
    auto inParent = [&](const std::string& n) { return parent.empty() ? n : parent + "/" + n; };
    const std::string tempPath = inParent(temp);
    const std::string shown = record.fullPath(inParent(target));
    // Recorded before the file exists; when the record refuses the name, nothing is created.
    if (!record.addTemp(tempPath, failure))
        return 0;
    // O_EXCL makes the open fail when the name is already there. Nothing is unlinked in that case,
    // since the file was not made here.
    int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode & 07777);
    if (fd < 0) {
        TFailure f = systemFailure("create", record.fullPath(tempPath), errno);
        record.dropTemp(tempPath);
        return fail(failure, f);
    }
    TFailure f;
    TSha256 written;
    bool ok = fill(fd, written, f);
    // installCopy reads the source once for the digest and again for the copy, so the two can
    // differ. The target was chosen by the first digest and is recorded with it, so other content
    // must not go in.
    if (ok && written.hex() != digest) {
        f.step = "copy";
        f.path = shown;
        f.detail = "the file changed while it was copied";
        ok = false;
    }
    // The umask cuts down the mode given to openat: with 022, 0775 would become 0755. This sets it
    // whole.
    if (ok && ::fchmod(fd, mode & 07777) != 0) {
        f = systemFailure("set the permissions of", record.fullPath(tempPath), errno);
        ok = false;
    }
    // Flushed before the rename; otherwise, after a crash, the target's name could stand for
    // content that never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        f = systemFailure("write", shown, errno);
        ok = false;
    }
    // The descriptor is closed after a failure too, but an error from close counts only when there
    // is no earlier one to report.
    if (::close(fd) != 0 && ok) {
        f = systemFailure("write", shown, errno);
        ok = false;
    }
    ok = ok && record.addFile(inParent(target), digest, &f);
    // Both names are in the same folder, so the rename stays on one file system and replaces the
    // target in one step.
    if (ok && ::renameat(dir, temp.c_str(), dir, target.c_str()) != 0) {
        f = systemFailure("rename the copy to", shown, errno);
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dir, temp.c_str(), 0);
        record.dropTemp(tempPath);
        return fail(failure, f);
    }
    // The target is in place by now, and a failure of settle does not undo the rename.
    return record.settle(inParent(target), digest, tempPath, failure);
}

// Writes a file at path (see installCopy) whose content has the digest
// given; fill writes the content into the open descriptor, adding it to
// the digest it is given, and returns false with the failure.
template <class Fill>
int installFile(TInstallRecord& record, const std::string& path, mode_t mode,
                const std::string& digest, std::string& keptAs, TFailure* failure, Fill fill) {
    keptAs.clear();
    const bool absolute = !path.empty() && path.front() == '/';
    // "bin/app" gives the parent "bin" and the name "app"; "app" alone gives an empty parent,
    // which stands for the destination itself.
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The menu folders are the user's own and may be reached through links;
    // the destination's folders never are.
    TDescriptor dir(
        absolute
            ? ::open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : openFolderBeneath(record.folder(), record.destination(), parent, &record, failure));
    // openFolderBeneath has already filled in failure, so only the plain open needs it done here.
    if (dir.fd < 0)
        return absolute ? fail(failure, systemFailure("open the folder", parent, errno)) : 0;
    std::string target;
    if (!chooseTarget(record, dir.fd, parent, name, digest, target, failure))
        return 0;
    // Set before the content is written, so after a failure it can name a file that was not made.
    if (target != name)
        keptAs = parent.empty() ? target : parent + "/" + target;
    // The process id tells apart runs going on at once, and the counter tells apart the files of
    // one run, as in ".~app.1234.1".
    static unsigned counter = 0;
    const std::string temp =
        ".~" + target + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    return writeAndRename(record, dir.fd, parent, temp, target, mode, digest, failure, fill);
}

// One step of openFolderBeneath: the folder name in the folder open as
// current, made first when missing and record is given (as reached, shown
// as full). The descriptor, or -1 with the reason.
int openStep(int current, const std::string& name, const std::string& reached,
             const std::string& full, TInstallRecord* record, TFailure* failure) {
    // Refused by name, because ".." is a real folder, which O_NOFOLLOW would let through.
    if (name == "..") {
        TFailure f;
        f.step = "open the folder";
        f.path = full;
        f.detail = "it climbs out of the destination";
        return failDescriptor(failure, f);
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(current, name.c_str(), flags);
    if (next < 0 && errno == ENOENT && record) {
        // EEXIST is accepted below because another process may have made the folder since the
        // first open; the second open still insists on a folder that is not a link.
        if (!record->addDir(reached, failure))
            return -1;
        if (::mkdirat(current, name.c_str(), 0755) != 0 && errno != EEXIST)
            return failDescriptor(failure, systemFailure("create the folder", full, errno));
        next = ::openat(current, name.c_str(), flags);
    }
    if (next >= 0)
        return next;
    // Saved because fstatat may overwrite errno. Opening a link with these flags can fail with
    // ELOOP or ENOTDIR, so the name itself is looked at to choose the message.
    const int error = errno;
    struct stat st;
    const bool link =
        ::fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    const char* step = record ? "create the folder" : "open the folder";
    return failDescriptor(failure,
                          link ? linkFailure(step, full) : systemFailure(step, full, error));
}

} // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Climbs until a folder exists and creates on the way back: for "/opt/a/b" with only "/opt" there,
// "/opt/a" is recorded and made, then "/opt/a/b". stat follows links, so a link to a folder will
// do here, unlike in openFolderBeneath. With a null record the folders are made without being
// recorded.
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
    if (record && !record->addDir(folder, failure))
        return 0;
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return fail(failure, systemFailure("create the folder", folder, errno));
    return 1;
}

// Returns a descriptor that the caller must close, or -1 with the reason. Missing folders are made
// when record is given and are a failure otherwise. Each step starts from the folder already open,
// so renaming a parent meanwhile does not redirect the rest. An empty path gives the base folder.
int openFolderBeneath(int base, const std::string& shown, const std::string& path,
                      TInstallRecord* record, TFailure* failure) {
    // A second descriptor for base, so that the loop can close current at each step and leave the
    // caller's open.
    int current = ::openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return failDescriptor(failure, systemFailure("open the folder", shown, errno));
    std::string reached;
    size_t start = 0;
    while (start <= path.size() && current >= 0) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string name = path.substr(start, slash - start);
        start = slash + 1;
        // Leading, doubled and trailing slashes give empty names: "lib//x/" opens lib and then x.
        if (name.empty() || name == ".")
            continue;
        reached = reached.empty() ? name : reached + "/" + name;
        const int next =
            openStep(current, name, reached, joinPath(shown, reached), record, failure);
        ::close(current);
        // After a failed step this is -1, which ends the loop with the previous folder already
        // closed.
        current = next;
    }
    return current;
}

// Returns 1 with the digest, 0 when nothing has the name, and -1 when it is neither a regular file
// nor a link, or cannot be read. A link is not followed: its digest is made from the path it
// holds.
int digestAt(int dir, const std::string& name, std::string& digest) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    TSha256 sha;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
        if (n < 0)
            return -1;
        // The prefix keeps a link's digest apart from that of a file containing just the same
        // path.
        sha.add("symbolic link to ");
        sha.add(target, static_cast<size_t>(n));
        digest = sha.hex();
        return 1;
    }
    if (!S_ISREG(st.st_mode))
        return -1;
    // The name may have changed since fstatat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the
    // open from waiting if a pipe stands there now.
    TDescriptor in(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0)
        return -1;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        sha.add(buffer, static_cast<size_t>(n));
    }
    digest = sha.hex();
    return 1;
}

// Reads the source twice, 64 KB at a time: first for the digest, which chooseTarget needs before a
// name is picked, then for the copy, which takes the source's permissions.
int installCopy(TInstallRecord& record, const std::string& from, const std::string& path,
                std::string& keptAs, TFailure* failure) {
    std::string digest;
    mode_t mode = 0644;
    if (!digestOfFile(from, digest, mode, failure))
        return 0;
    TDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return fail(failure, systemFailure("open", from, errno));
    const std::string shown = record.fullPath(path);
    return installFile(record, path, mode, digest, keptAs, failure,
                       [&](int fd, TSha256& written, TFailure& f) {
                           char buffer[65536];
                           for (;;) {
                               ssize_t n = ::read(in.fd, buffer, sizeof buffer);
                               if (n < 0 && errno == EINTR)
                                   continue;
                               if (n < 0) {
                                   f = systemFailure("read", from, errno);
                                   return false;
                               }
                               if (n == 0)
                                   return true;
                               // Digests the bytes actually copied, for the comparison in
                               // writeAndRename.
                               written.add(buffer, static_cast<size_t>(n));
                               int error = writeAll(fd, buffer, static_cast<size_t>(n));
                               if (error) {
                                   f = systemFailure("write", shown, error);
                                   return false;
                               }
                           }
                       });
}

// The file gets mode 0644 whatever the umask, since writeAndRename sets the mode again after
// creating it.
int installText(TInstallRecord& record, const std::string& path, const std::string& bytes,
                std::string& keptAs, TFailure* failure) {
    TSha256 sha;
    sha.add(bytes);
    const std::string shown = record.fullPath(path);
    return installFile(record, path, 0644, sha.hex(), keptAs, failure,
                       [&](int fd, TSha256& written, TFailure& f) {
                           written.add(bytes);
                           int error = writeAll(fd, bytes.data(), bytes.size());
                           if (error)
                               f = systemFailure("write", shown, error);
                           return error == 0;
                       });
}

// The folder may not exist yet, so the path is shortened until statvfs succeeds: "/opt/app/data"
// is followed by "/opt/app" and "/opt". A relative path ends at "." and an absolute one at "/";
// when that last one fails too, the result is -1.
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
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000,000 blocks of
    // 4096 bytes give 4,000,000.
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize) / 1024;
}

// With HOME "/home/u", "~/app/" becomes "/home/u/app". Only "~" alone or before a slash is
// replaced; "~app" is taken as a relative name and put under the current folder.
std::string expandDestination(const std::string& destination) {
    std::string path = destination;
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        const char* home = std::getenv("HOME");
        path = std::string(home ? home : "") + path.substr(1);
    }
    if (path.empty() || path.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        path = joinPath(cwd ? cwd : "", path);
        std::free(cwd);
    }
    // The size test keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
