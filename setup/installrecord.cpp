// Reading and writing the record of what an installation created.
#include "setup/installrecord.h"

#include "base/atomicfile.h"

#include "setup/fileutil.h"
#include "setup/sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// A value that is not absolute is ignored, as the XDG base directory rules ask, and the fallback
// under the home folder is used.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return homeFolder() + fallback;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// These words are the file format: parseInstallRecord() must know each of them, or the entries
// would be dropped at the next reading.
const char* kindWord(TRecordEntry::TKind kind) {
    switch (kind) {
    case TRecordEntry::TKind::Dir:
        return "dir";
    case TRecordEntry::TKind::File:
        return "file";
    case TRecordEntry::TKind::Temp:
        return "temp";
    case TRecordEntry::TKind::Kept:
        return "kept";
    }
    // Not reached for the four kinds; it gives the function a value on every path.
    return "file";
}

// ELOOP is what openat() itself reports for a link under O_NOFOLLOW, so a link found by looking
// first and one found by opening give the same error.
TFailure linkRefused(const std::string& step, const std::string& path, const char* why) {
    TFailure f;
    f.step = step;
    f.path = path;
    f.error = ELOOP;
    f.detail = why;
    return f;
}

// The whole text of the file name in the folder open as dir, never read
// through a link. 1, or 0 with the reason.
int readRecordText(int dir, const std::string& shown, std::string& text, TFailure* failure) {
    // O_NONBLOCK keeps the open from waiting for a writer when a named pipe lies at that name; the
    // file type check below then refuses it.
    int fd = ::openat(dir, kInstallRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            return fail(
                failure,
                linkRefused("read", shown,
                            "it is a symbolic link, and the record is not read through one"));
        }
        return fail(failure, systemFailure("open", shown, errno));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        TFailure f = systemFailure("read", shown, EINVAL);
        f.detail = "it is not a file";
        return fail(failure, f);
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved first because close() may change it.
            int error = errno;
            ::close(fd);
            return fail(failure, systemFailure("read", shown, error));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 1;
}

// The folders a menu entry may be removed from.
bool isMenuFolder(const std::string& folder) {
    // The whole folder is compared as text, so a folder below one of these, or the same place
    // spelled with "..", does not match and openParent() refuses it.
    return folder == userDataHome() + "/applications" ||
           folder == userDataHome() + "/desktop-directories" ||
           folder == userConfigHome() + "/menus/applications-merged";
}

// The folder that holds path, opened: inside the destination without
// following a link, a menu folder as it is. -1 with the reason otherwise.
int openParent(int destination, const std::string& shown, const std::string& path,
               std::string& name, TFailure* failure) {
    // "bin/a" splits into the parent "bin" and the name "a"; a bare "a" has an empty parent, which
    // openFolderBeneath() takes as the destination itself.
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!isAbsolute(path))
        return openFolderBeneath(destination, shown, parent, nullptr, failure);
    // An absolute path in the record is acted on only in the menu folders, so a changed record
    // cannot direct a file removal to some other place.
    if (!isMenuFolder(parent)) {
        TFailure f;
        f.step = "remove";
        f.path = path;
        f.detail = "it lies outside the destination and the menu folders";
        fail(failure, f);
        return -1;
    }
    // Here links are followed, unlike inside the destination, so a menu folder that the user has
    // linked elsewhere still works.
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(failure, systemFailure("open the folder", parent, errno));
    return fd;
}

// Removes a folder while it is empty; one that holds other files stays.
int removeFolder(int destination, const std::string& shown, const std::string& path,
                 std::vector<std::string>* report, TFailure* failure) {
    auto say = [&](const std::string& text) {
        if (report)
            report->push_back(text);
    };
    const std::string full = isAbsolute(path) ? path : joinPath(shown, path);
    int result;
    // The destination and the folders made above it are recorded by absolute paths and lie outside
    // what openParent() accepts. rmdir() removes only an empty folder, so nothing in them can be
    // lost.
    if (isAbsolute(path)) {
        result = ::rmdir(path.c_str());
    } else {
        std::string name;
        TFailure why;
        int dir = openParent(destination, shown, path, name, &why);
        if (dir < 0) {
            // A parent that is gone means the folder is gone too, which needs no line. Either way
            // 1 is returned, so that uninstall() goes on with the other folders.
            if (why.error != ENOENT)
                say("Left alone: " + full + ": " + why.reason());
            return 1;
        }
        result = ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        // close() may change errno, which the tests below still need from unlinkat().
        int error = errno;
        ::close(dir);
        errno = error;
    }
    if (result == 0) {
        say("Removed " + full);
        return 1;
    }
    if (errno == ENOENT)
        return 1;
    // POSIX allows either error for a folder that is not empty.
    if (errno == ENOTEMPTY || errno == EEXIST) {
        say("Kept " + full + ": it holds other files");
        return 1;
    }
    // Something else has taken the folder's place, a link for example; it is reported and stays.
    if (errno == ENOTDIR) {
        say("Left alone: " + full + ": it is not a folder");
        return 1;
    }
    return fail(failure, systemFailure("remove", full, errno));
}

} // namespace

std::string userDataHome() {
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string userConfigHome() {
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::vector<TRecordEntry> parseInstallRecord(const std::string& text,
                                             const std::string& destination) {
    std::vector<TRecordEntry> entries;
    const std::string inside = destination + "/";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end is still read; start then becomes one past the size and
        // ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        TRecordEntry e;
        std::string rest;
        size_t space = line.find(' ');
        // A line with no blank, like one with an unknown word below, is skipped and does not
        // refuse the record. It is also lost at the next save(), which writes only the entries.
        if (space == std::string::npos)
            continue;
        const std::string word = line.substr(0, space);
        rest = line.substr(space + 1);
        if (word == "dir") {
            e.kind = TRecordEntry::TKind::Dir;
        } else if (word == "file") {
            e.kind = TRecordEntry::TKind::File;
            // A digest is 64 hex digits, then a blank, then at least one character of path, hence
            // more than 65. Otherwise the whole rest is the path and the digest stays empty, and
            // removeRecordedFile() keeps such a file.
            if (rest.size() > 65 && rest[64] == ' ' && isSha256Hex(rest.substr(0, 64))) {
                e.digest = rest.substr(0, 64);
                rest = rest.substr(65);
            }
        } else if (word == "temp") {
            e.kind = TRecordEntry::TKind::Temp;
        } else if (word == "kept") {
            e.kind = TRecordEntry::TKind::Kept;
        } else {
            continue;
        }
        // Earlier versions wrote absolute paths, the destination's too.
        if (rest.compare(0, inside.size(), inside) == 0)
            rest = rest.substr(inside.size());
        // The record is not an entry of its own; uninstall() removes it separately, after the
        // files.
        if (rest.empty() || rest == kInstallRecordName)
            continue;
        e.path = rest;
        entries.push_back(e);
    }
    return entries;
}

TInstallRecord::~TInstallRecord() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string TInstallRecord::fullPath(const std::string& path) const {
    return isAbsolute(path) ? path : joinPath(destination_, path);
}

int TInstallRecord::open(const std::string& destination, TFailure* failure) {
    // The old descriptor is closed and fd_ is set anew before any return, so the destructor cannot
    // close it twice.
    if (fd_ >= 0)
        ::close(fd_);
    entries_.clear();
    destination_ = destination;
    const std::string shown = joinPath(destination_, kInstallRecordName);
    fd_ = ::open(destination_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return fail(failure, systemFailure("open the folder", destination_, errno));
    struct stat st;
    // Looks without following a link. With nothing there the record starts empty; any other error
    // than ENOENT stops the opening, so that a record that exists but cannot be examined is not
    // overwritten.
    if (::fstatat(fd_, kInstallRecordName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return fail(failure, linkRefused("write", shown,
                                             "it is a symbolic link, and the record is not written "
                                             "through one"));
        }
        std::string text;
        if (!readRecordText(fd_, shown, text, failure))
            return 0;
        entries_ = parseInstallRecord(text, destination_);
    } else if (errno != ENOENT) {
        return fail(failure, systemFailure("open", shown, errno));
    }
    // What a killed installation was writing goes now.
    std::vector<TRecordEntry> kept;
    for (const TRecordEntry& e : entries_) {
        if (e.kind != TRecordEntry::TKind::Temp) {
            kept.push_back(e);
            continue;
        }
        std::string name;
        // A temporary file that cannot be reached or removed does not stop the opening, so no
        // failure is passed on.
        int dir = openParent(fd_, destination_, e.path, name, nullptr);
        if (dir >= 0) {
            ::unlinkat(dir, name.c_str(), 0);
            ::close(dir);
        }
    }
    // The entries are dropped only after the loop, so if the program is killed during it the saved
    // record still names them for the next open().
    entries_ = kept;
    // Saving even an unchanged record shows that it can be written before any file is installed.
    return save(failure);
}

// Writes all entries to a temporary file and renames it over the record, so a kill at any moment
// leaves either the old record or the new one whole. It works through fd_, so open() must have
// succeeded first.
int TInstallRecord::save(TFailure* failure) {
    std::string text;
    for (const TRecordEntry& e : entries_) {
        text += kindWord(e.kind);
        text += ' ';
        // Gives "file DIGEST bin/a" with a digest and "file bin/a" without; parseInstallRecord()
        // tells them apart by the 64 digits.
        if (e.kind == TRecordEntry::TKind::File && !e.digest.empty())
            text += e.digest + " ";
        text += e.path + "\n";
    }
    const std::string shown = joinPath(destination_, kInstallRecordName);
    // A temporary record of a killed installation, or anything put in its
    // place, goes first; the new one is made afresh, never through a link.
    if (::unlinkat(fd_, kInstallRecordTemporary, 0) != 0 && errno != ENOENT)
        return fail(failure, systemFailure("write", shown, errno));
    int fd = ::openat(fd_, kInstallRecordTemporary,
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(failure, systemFailure("write", shown, errno));
    int error = writeFully(fd, text.data(), text.size());
    // Flushed before the rename, or a power cut could leave the final name on a file whose content
    // had not reached the disk.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // close() can report a late write error, so it counts too, but it does not replace an earlier
    // one.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(fd_, kInstallRecordTemporary, fd_, kInstallRecordName) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(fd_, kInstallRecordTemporary, 0);
        return fail(failure, systemFailure("write", shown, error));
    }
    return 1;
}

namespace {

// The record keeps a path a line; a line break in a name would break it.
int checkPath(const std::string& path, const std::string& shown, TFailure* failure) {
    if (path.find_first_of("\r\n") == std::string::npos)
        return 1;
    TFailure f;
    f.step = "record";
    f.path = shown;
    f.detail = "its name holds a line break";
    return fail(failure, f);
}

} // namespace

int TInstallRecord::addDir(const std::string& path, TFailure* failure) {
    // A folder already recorded needs no second entry and no write to the disk.
    if (contains(path))
        return 1;
    if (!checkPath(path, fullPath(path), failure))
        return 0;
    entries_.push_back({TRecordEntry::TKind::Dir, path, {}});
    return save(failure);
}

// Call this before making the file: the entry is on disk when it returns, so a kill at any later
// point leaves a name that open() or uninstall() can clear.
int TInstallRecord::addTemp(const std::string& path, TFailure* failure) {
    if (!checkPath(path, fullPath(path), failure))
        return 0;
    entries_.push_back({TRecordEntry::TKind::Temp, path, {}});
    return save(failure);
}

// Forgets the entry only; the file itself is not touched.
int TInstallRecord::dropTemp(const std::string& path, TFailure* failure) {
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const TRecordEntry& e) {
        return e.kind == TRecordEntry::TKind::Temp && e.path == path;
    });
    entries_.erase(it, entries_.end());
    return save(failure);
}

int TInstallRecord::addFile(const std::string& path, const std::string& digest, TFailure* failure) {
    // Only the same path with the same digest is a repeat. Another digest adds a second entry for
    // the path, and both contents then count as the installation's until settle() picks one.
    if (wrote(path, digest))
        return 1;
    if (!checkPath(path, fullPath(path), failure))
        return 0;
    entries_.push_back({TRecordEntry::TKind::File, path, digest});
    return save(failure);
}

// Drops the temporary entry and leaves path with one file entry, in a single save(), so no saved
// record shows a half-made change. From "temp t", "file d1 a", "file d2 a", settling a with d2 and
// t leaves just "file d2 a".
int TInstallRecord::settle(const std::string& path, const std::string& digest,
                           const std::string& temp, TFailure* failure) {
    bool have = false;
    std::vector<TRecordEntry> left;
    for (const TRecordEntry& e : entries_) {
        if (e.kind == TRecordEntry::TKind::Temp && e.path == temp)
            continue;
        if (e.path == path && e.kind == TRecordEntry::TKind::Kept)
            continue;
        if (e.path == path && e.kind == TRecordEntry::TKind::File) {
            // Entries with another digest go, and so does a repeat of the right one; the first
            // match keeps its place in the order.
            if (e.digest != digest || have)
                continue;
            have = true;
        }
        left.push_back(e);
    }
    if (!have)
        left.push_back({TRecordEntry::TKind::File, path, digest});
    entries_ = left;
    return save(failure);
}

int TInstallRecord::addKept(const std::string& path, TFailure* failure) {
    // A file entry is enough as well, since uninstall() looks at the path for either kind.
    for (const TRecordEntry& e : entries_) {
        if (e.path == path &&
            (e.kind == TRecordEntry::TKind::Kept || e.kind == TRecordEntry::TKind::File))
            return 1;
    }
    if (!checkPath(path, fullPath(path), failure))
        return 0;
    entries_.push_back({TRecordEntry::TKind::Kept, path, {}});
    return save(failure);
}

bool TInstallRecord::wrote(const std::string& path, const std::string& digest) const {
    // An empty digest matches nothing, or a file of unknown content would pass as the
    // installation's wherever an entry lacks its digest.
    return !digest.empty() &&
           std::any_of(entries_.begin(), entries_.end(), [&](const TRecordEntry& e) {
               return e.kind == TRecordEntry::TKind::File && e.path == path && e.digest == digest;
           });
}

bool TInstallRecord::contains(const std::string& path) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const TRecordEntry& e) {
        // Temporary and kept entries do not count, as neither says that the installation owns what
        // is at the path.
        return e.path == path &&
               (e.kind == TRecordEntry::TKind::File || e.kind == TRecordEntry::TKind::Dir);
    });
}

namespace {

// Failures are ignored: the file may have been renamed into place or not yet made when the
// installation was killed.
void removeTemporary(int dest, const std::string& destination, const std::string& path) {
    std::string name;
    int dir = openParent(dest, destination, path, name, nullptr);
    if (dir >= 0) {
        ::unlinkat(dir, name.c_str(), 0);
        ::close(dir);
    }
}

// Removes the file at path (of the record entries) while it holds one of
// the contents written there; one changed since, or the user's, is added to
// kept. 1, or 0 with the reason when the removal fails.
int removeRecordedFile(int dest, const std::string& destination, const std::string& path,
                       const std::vector<TRecordEntry>& entries, std::vector<std::string>* report,
                       std::vector<std::string>& kept, TFailure* failure) {
    const std::string full = isAbsolute(path) ? path : joinPath(destination, path);
    std::string name;
    TFailure why;
    int dir = openParent(dest, destination, path, name, &why);
    if (dir < 0) {
        // A missing parent means there is no file left to remove, so it is passed over in silence.
        // Other reasons are reported, but the uninstalling goes on.
        if (why.error != ENOENT && report)
            report->push_back("Left alone: " + full + ": " + why.reason());
        return 1;
    }
    std::string digest;
    const int found = digestAt(dir, name, digest);
    // The path may have several entries, one for each content written there, and matching one is
    // enough. Entries without a digest cannot match.
    const bool ours =
        found == 1 && std::any_of(entries.begin(), entries.end(), [&](const TRecordEntry& e) {
            return e.kind == TRecordEntry::TKind::File && e.path == path && !e.digest.empty() &&
                   e.digest == digest;
        });
    int result = 1;
    if (ours) {
        // A file that vanished after its digest was taken counts as removed.
        if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            result = fail(failure, systemFailure("remove", full, errno));
        } else if (report) {
            report->push_back("Removed " + full);
        }
    } else if (found != 0) {
        kept.push_back(path);
    }
    ::close(dir);
    return result;
}

} // namespace

// Two names "a" and "b" give "Kept 2 changed files: a, b"; no names give an empty string, which
// uninstall() takes as nothing to say.
std::string keptChangedFilesLine(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    std::string line = "Kept " + std::to_string(names.size()) +
                       (names.size() == 1 ? " changed file: " : " changed files: ");
    for (size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : "") + names[i];
    return line;
}

int uninstall(const std::string& destinationIn, std::vector<std::string>* report, TFailure* failure,
              std::vector<std::string>* keptLines) {
    // Expanded and resolved in the same order as in TInstaller::prepare(), so that the absolute
    // paths in the record begin with the same text.
    std::string destination = expandDestination(destinationIn);
    if (char* real = ::realpath(destination.c_str(), nullptr)) {
        destination = real;
        std::free(real);
    }
    const std::string recordPath = joinPath(destination, kInstallRecordName);
    int dest = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dest < 0)
        return fail(failure, systemFailure("open", recordPath, errno));
    // Closes the destination on every return below.
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } closeDest{dest};
    std::string text;
    if (!readRecordText(dest, recordPath, text, failure))
        return 0;
    // The entries are worked on as read and not saved again: the record stays whole on disk until
    // the files are done.
    const std::vector<TRecordEntry> entries = parseInstallRecord(text, destination);
    auto say = [&](const std::string& line) {
        if (report)
            report->push_back(line);
    };

    // The temporary files of a killed installation, then the files: each
    // while it holds one of the contents the installation wrote there.
    std::vector<std::string> files, kept;
    for (const TRecordEntry& e : entries) {
        if (e.kind == TRecordEntry::TKind::Temp) {
            removeTemporary(dest, destination, e.path);
        } else if ((e.kind == TRecordEntry::TKind::File || e.kind == TRecordEntry::TKind::Kept) &&
                   std::find(files.begin(), files.end(), e.path) == files.end()) {
            // Each path is listed once however many entries it has, because removeRecordedFile()
            // looks through all of them; otherwise a kept file would be named twice.
            files.push_back(e.path);
        }
    }
    for (const std::string& path : files) {
        // Stopping here leaves the record in place, so the uninstalling can be run again; files
        // removed already are then passed over.
        if (!removeRecordedFile(dest, destination, path, entries, report, kept, failure))
            return 0;
    }
    // The record goes before the folders, so that the destination can go
    // in its turn when the installation made it.
    if (::unlinkat(dest, kInstallRecordName, 0) != 0 && errno != ENOENT)
        return fail(failure, systemFailure("remove", recordPath, errno));
    ::unlinkat(dest, kInstallRecordTemporary, 0);
    // Folders were recorded outer first, so going backwards takes "a/b" before "a", which must be
    // empty to be removed.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == TRecordEntry::TKind::Dir &&
            !removeFolder(dest, destination, it->path, report, failure))
            return 0;
    }
    const std::string line = keptChangedFilesLine(kept);
    if (!line.empty()) {
        // With keptLines given, the line goes there and not into report, so a caller can show it
        // apart without repeating it.
        if (keptLines) {
            keptLines->push_back(line);
        } else {
            say(line);
        }
    }
    return 1;
}
