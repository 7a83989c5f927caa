// The journal file of edits: its name, its entries and their checksums, the
// lock that tells a running program's journal from one left by a crash.
#include "datastore/journal.h"

#include "base/atomicfile.h"
#include "datastore/database.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns record changes into checksummed text entries, keeps them in one locked file per process
// and database, and reads them back after a session that ended early. TJournal does its writing
// through a single locked descriptor and a stored header, and its writing calls fail unless a file
// is open. journalEntry and readEntry are two halves of one format and must change together.
// findOrphanJournals picks files by name, passes over those in use by their locks, confirms the
// database by the header and hands the still open descriptors to the caller, who ends the locks
// with releaseOrphans.
constexpr const char* kHeaderStart = "TOURBOOK JOURNAL 1 ";
constexpr const char* kSuffix = ".journal";

// The inversions on entry and exit cancel between calls, so passing an earlier result as crc
// continues it: the sum of "ab" equals the sum of "b" started with the sum of "a". Both
// journalEntry and readEntry rely on this to sum an entry in parts.
uint32_t crc32(const char* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The record's line as the database file holds it, scrambled.
std::string scrambledLine(const rec& r) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (!out)
        throw std::bad_alloc();
    writeRecord(out, &r);
    std::fclose(out);
    // The buffer and its size are final only once the stream is closed, so the copy is taken after
    // fclose. The buffer belongs to the caller of open_memstream and has to be freed.
    std::string line(text, size);
    std::free(text);
    return line;
}

// Resolves symbolic links and relative parts, so that different ways of writing one path give the
// same journal key and header. For a database not yet written, "new.db" in /home/u/data, the
// folder is resolved and the name added, giving /home/u/data/new.db, the same text as once the
// file exists.
std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // The database may not exist yet: its folder does.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::realpath(folder.empty() ? "/" : folder.c_str(), resolved))
        return std::string(resolved) + "/" + name;
    return path;
}

// The multiplication is meant to wrap at 64 bits. The result becomes part of journal file names,
// so a change here would keep journals already on disk from being found.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    return h;
}

std::string headerFor(const std::string& databasePath) {
    return std::string(kHeaderStart) + absolutePath(databasePath) + "\n";
}

int writeAll(int fd, const std::string& data) {
    return writeFully(fd, data.data(), data.size());
}

// Creates each missing level from the top: "/a/b" skips the empty text before the first slash,
// then makes "/a" and "/a/b". Levels that exist keep their permissions, new ones are open to the
// user alone.
bool makeFolders(const std::string& folder, int& error) {
    std::string at;
    size_t from = 0;
    while (from <= folder.size()) {
        size_t slash = folder.find('/', from);
        if (slash == std::string::npos)
            slash = folder.size();
        at = folder.substr(0, slash);
        from = slash + 1;
        if (at.empty())
            continue;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    // EEXIST was accepted above even where the name belongs to a plain file, so only this check
    // shows that the whole path is a folder.
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

TFailure journalFailure(const char* step, const std::string& path, int error) {
    return systemFailure(step, path, error);
}

// A digit as the journal writes it: small hex letters only, so that the
// bytes of an entry and its value correspond one to one. -1 for none.
int digitOf(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads " <number>" at q (at most 10 digits, at most 32 bits).
bool readNumber(const char*& q, const char* end, int base, unsigned long long& value) {
    if (q >= end || *q != ' ')
        return false;
    ++q;
    const char* start = q;
    value = 0;
    for (int digit; q < end && (digit = digitOf(*q, base)) >= 0; ++q) {
        // Checking after every digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic can't overflow: 4294967295 is accepted, 4294967296 is refused.
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFULL)
            return false;
    }
    return q > start && q - start <= 10;
}

// Parses one side of an entry into r; an empty side must be one the kind
// has none of.
bool readSide(const char* line, size_t length, bool wanted, rec& r) {
    if (wanted != (length > 0))
        return false;
    if (!wanted)
        return true;
    if (!rawLineMakesRecord(line, length))
        return false;
    readRawRecord(line, length, &r);
    return true;
}

// Reads one entry at p; false when the bytes up to end hold no whole,
// undamaged entry.
bool readEntry(const char*& p, const char* end, TRecordChange& change) {
    const char* q = p;
    if (end - q < 2)
        return false;
    const char kind = *q;
    if (kind != 'A' && kind != 'C' && kind != 'D')
        return false;
    // q is left on the blank after the kind, because readNumber expects to start at a blank.
    q += 1;
    unsigned long long crc = 0, beforeLength = 0, afterLength = 0;
    if (!readNumber(q, end, 16, crc) || !readNumber(q, end, 10, beforeLength) ||
        !readNumber(q, end, 10, afterLength) || q >= end || *q != ' ')
        return false;
    ++q;
    // Each length is capped before the two are added, and the one extra byte is the closing line
    // feed. With lengths 120 and 124, 245 bytes must remain; this is what keeps the access to
    // after[afterLength] inside the text.
    if (beforeLength > kMaxLineLength || afterLength > kMaxLineLength ||
        static_cast<unsigned long long>(end - q) < beforeLength + afterLength + 1)
        return false;
    const char* before = q;
    const char* after = q + beforeLength;
    if (after[afterLength] != '\n')
        return false;
    // The summed prefix is rebuilt from the parsed numbers rather than taken from the file, since
    // there the checksum stands between the kind and the lengths. It has to equal the covered text
    // of journalEntry byte for byte, for example "C 120 124 ".
    const std::string covered = std::string(1, kind) + " " + std::to_string(beforeLength) + " " +
                                std::to_string(afterLength) + " ";
    uint32_t sum = crc32(covered.data(), covered.size());
    sum = crc32(before, beforeLength + afterLength, sum);
    if (sum != crc)
        return false;
    // parseJournal passes the same object for every entry, so it is cleared here; otherwise a
    // delete would still carry the after record of the change before it.
    change = TRecordChange{};
    change.kind = static_cast<TChangeKind>(kind);
    if (!readSide(before, beforeLength, change.kind != TChangeKind::Add, change.before) ||
        !readSide(after, afterLength, change.kind != TChangeKind::Delete, change.after))
        return false;
    // p moves only past an entry that was accepted in full, to the byte after its line feed, where
    // the next entry starts.
    p = after + afterLength + 1;
    return true;
}

// Reads from the descriptor's current position, so it gives the whole file only on one just
// opened. On an error, text may hold the part read so far.
bool readFileText(int fd, std::string& text, int& error) {
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Parses a journal's text; false when its header is not a journal's.
bool parseJournal(const std::string& text, std::vector<TRecordChange>& changes,
                  std::string* database) {
    changes.clear();
    const size_t startLength = std::strlen(kHeaderStart);
    const size_t nl = text.find('\n');
    if (nl == std::string::npos || text.compare(0, startLength, kHeaderStart) != 0)
        return false;
    if (database)
        *database = text.substr(startLength, nl - startLength);
    const char* p = text.data() + nl + 1;
    const char* end = text.data() + text.size();
    TRecordChange change;
    // Stops at the first entry that can't be read and still succeeds with those before it. Nothing
    // looks for a later entry, because without trusted lengths there is no telling where one
    // starts.
    while (p < end && readEntry(p, end, change))
        changes.push_back(change);
    return true;
}

// Whether name is a journal of this key written by a process: key, "-",
// digits, ".journal".
bool isProcessJournalOf(const std::string& name, const std::string& key) {
    const size_t suffix = std::strlen(kSuffix);
    // The size test asks for at least one character between the "-" and the suffix, and also keeps
    // the index and the subtraction after it in range. "data-0123456789abcdef-4711.journal" passes
    // for the key "data-0123456789abcdef"; without "4711" it fails.
    if (name.size() <= key.size() + 1 + suffix || name.compare(0, key.size(), key) != 0 ||
        name[key.size()] != '-' || name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    const size_t from = key.size() + 1;
    const size_t to = name.size() - suffix;
    return std::all_of(name.begin() + static_cast<long>(from), name.begin() + static_cast<long>(to),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string journalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, since it would make the folder depend on where the
    // program was started.
    if (state && state[0] == '/')
        return std::string(state) + "/tourbook";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/tourbook";
}

std::string journalKey(const std::string& databasePath) {
    const std::string absolute = absolutePath(databasePath);
    std::string stem = absolute.substr(absolute.rfind('/') + 1);
    // A dot at the very start is part of the name, not an extension: "data.db" gives "data", while
    // ".data" stays whole.
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    char hash[17];
    // Padded to 16 hex digits, and never holding a "-", which lets keepJournalAside cut the hash
    // off at the last one.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(absolute)));
    return stem + "-" + hash;
}

// The checksum is put in after the kind, and covered.substr(1) then supplies the rest of the
// prefix with its leading blank: covered text "C 120 124 " is written as "C ", eight hex digits
// and " 120 124 ", followed by both lines.
std::string journalEntry(const TRecordChange& change) {
    const std::string before = change.kind == TChangeKind::Add ? "" : scrambledLine(change.before);
    const std::string after = change.kind == TChangeKind::Delete ? "" : scrambledLine(change.after);
    const std::string covered = std::string(1, static_cast<char>(change.kind)) + " " +
                                std::to_string(before.size()) + " " + std::to_string(after.size()) +
                                " ";
    uint32_t sum = crc32(covered.data(), covered.size());
    sum = crc32(before.data(), before.size(), sum);
    sum = crc32(after.data(), after.size(), sum);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", sum);
    std::string entry;
    entry.reserve(covered.size() + 10 + before.size() + after.size() + 1);
    entry += static_cast<char>(change.kind);
    entry += ' ';
    entry += crc;
    entry += covered.substr(1);
    entry += before;
    entry += after;
    entry += '\n';
    return entry;
}

// Closing the descriptor ends the lock but leaves the file, so that entries not yet saved can be
// found by a later session. Removing it takes an explicit close(true).
TJournal::~TJournal() {
    if (fd_ >= 0)
        ::close(fd_);
}

int TJournal::open(const std::string& databasePath, const std::string& folder, TFailure* failure) {
    close(false);
    int error = 0;
    if (!makeFolders(folder, error))
        return fail(failure, journalFailure("create the folder", folder, error));
    path_ = folder + "/" + journalKey(databasePath) + "-" + std::to_string(::getpid()) + kSuffix;
    header_ = headerFor(databasePath);
    // There is no O_TRUNC, so a file of that name is left as it was until the lock is held. Once
    // it is, empty() drops whatever entries an earlier process with the same number left there.
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and with it
    // the lock.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(failure, journalFailure("create", path_, errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        error = errno;
        ::close(fd);
        return fail(failure, journalFailure("lock", path_, error));
    }
    fd_ = fd;
    return empty(failure);
}

int TJournal::append(const std::vector<TRecordChange>& changes, TFailure* failure) {
    if (fd_ < 0)
        return fail(failure, journalFailure("write", path_, EBADF));
    std::string text;
    for (const TRecordChange& change : changes)
        text += journalEntry(change);
    // truncate() shortens the file without moving the write position. After a cut from 900 to 500
    // bytes, writing at 900 would leave 400 zero bytes between, and readers would stop there and
    // lose every entry that follows.
    if (::lseek(fd_, 0, SEEK_END) < 0)
        return fail(failure, journalFailure("write", path_, errno));
    if (const int error = writeAll(fd_, text))
        return fail(failure, journalFailure("write", path_, error));
    // Success is reported only after the flush, since a completed write may still sit in the
    // system's cache. All changes of one call share one flush.
    if (::fdatasync(fd_) != 0)
        return fail(failure, journalFailure("flush", path_, errno));
    return 1;
}

int TJournal::empty(TFailure* failure) {
    return rewrite({}, failure);
}

int TJournal::rewrite(const std::vector<TRecordChange>& changes, TFailure* failure) {
    if (fd_ < 0)
        return fail(failure, journalFailure("write", path_, EBADF));
    // The header is rewritten in place, the same bytes, so a crash between
    // the two steps leaves a journal that reads.
    if (::ftruncate(fd_, static_cast<off_t>(header_.size())) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0)
        return fail(failure, journalFailure("write", path_, errno));
    if (const int error = writeAll(fd_, header_))
        return fail(failure, journalFailure("write", path_, error));
    // With no entries the header needs its own flush; otherwise the one in append covers both.
    if (changes.empty()) {
        if (::fdatasync(fd_) != 0)
            return fail(failure, journalFailure("flush", path_, errno));
        return 1;
    }
    return append(changes, failure);
}

long long TJournal::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

// The size should be one that size() gave between appends, so that the cut falls on the end of an
// entry.
int TJournal::truncate(long long size, TFailure* failure) {
    if (fd_ < 0)
        return fail(failure, journalFailure("write", path_, EBADF));
    // The header is never cut, as the file would no longer read as a journal. The -1 that size()
    // gives on failure is raised too, and so drops every entry.
    if (size < static_cast<long long>(header_.size()))
        size = static_cast<long long>(header_.size());
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::fdatasync(fd_) != 0)
        return fail(failure, journalFailure("write", path_, errno));
    return 1;
}

void TJournal::close(bool remove) {
    if (fd_ < 0)
        return;
    // Removed while still locked, so that no other program can find the file by name and take its
    // lock in between.
    if (remove)
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

// Takes no lock, and a journal with a damaged tail still counts as read: changes then holds the
// entries before the damage.
int readJournal(const std::string& path, std::vector<TRecordChange>& changes, TFailure* failure,
                std::string* database) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(failure, journalFailure("open", path, errno));
    std::string text;
    int error = 0;
    const bool read = readFileText(fd, text, error);
    ::close(fd);
    if (!read)
        return fail(failure, journalFailure("read", path, error));
    if (!parseJournal(text, changes, database)) {
        TFailure f = journalFailure("read", path, 0);
        f.detail = "it is not a journal of Tourbook";
        return fail(failure, f);
    }
    return 1;
}

std::vector<TOrphanJournal> findOrphanJournals(const std::string& databasePath,
                                               const std::string& folder) {
    std::vector<TOrphanJournal> found;
    const std::string key = journalKey(databasePath);
    const std::string database = absolutePath(databasePath);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    std::vector<std::pair<struct timespec, TOrphanJournal>> dated;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isProcessJournalOf(name, key))
            continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A running program holds its own journal locked.
        struct stat st;
        // The lock is tried without waiting. It conflicts between separate opens even within one
        // process, so this program's own open journal is passed over as well.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        std::string text;
        int error = 0;
        TOrphanJournal orphan;
        std::string of;
        // The name holds only a hash of the path, so the full path in the header decides whether
        // the journal belongs to this database.
        if (!readFileText(fd, text, error) || !parseJournal(text, orphan.changes, &of) ||
            of != database) {
            ::close(fd);
            continue;
        }
        if (orphan.changes.empty()) {
            // Nothing was left unsaved in it.
            ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        orphan.path = path;
        // The descriptor stays open to keep the lock and now belongs to the result; TOrphanJournal
        // doesn't close it itself, so the caller has to use releaseOrphans.
        orphan.fd = fd;
        dated.emplace_back(st.st_mtim, std::move(orphan));
    }
    ::closedir(dir);
    // Ordered by the time of last modification, to the nanosecond where seconds are equal.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec
                                                : a.first.tv_nsec < b.first.tv_nsec;
    });
    for (auto& [when, orphan] : dated)
        found.push_back(std::move(orphan));
    return found;
}

void releaseOrphans(std::vector<TOrphanJournal>& orphans) {
    for (TOrphanJournal& orphan : orphans) {
        if (orphan.fd >= 0)
            ::close(orphan.fd);
        // Reset so that a second call can't close a descriptor number that has since been given to
        // another file.
        orphan.fd = -1;
    }
}

// The new name lacks the path hash, so findOrphanJournals no longer picks the file up for this
// database. path must include its folder.
std::string keepJournalAside(const std::string& path, const std::string& databasePath,
                             TFailure* failure) {
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string key = journalKey(databasePath);
    const std::string stem = key.substr(0, key.rfind('-'));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The stamp counts whole seconds, so a second journal set aside within the same one gets "-2",
    // and so on up to "-999". Any error other than a taken name ends the search at once.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = folder + "/" + stem + "-" + stamp +
                                  (n > 1 ? "-" + std::to_string(n) : std::string()) + kSuffix;
        // A link, not a rename, so that a journal kept aside earlier is never
        // replaced.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno != EEXIST) {
            fail(failure, journalFailure("keep aside", path, errno));
            return {};
        }
    }
    fail(failure, journalFailure("keep aside", path, EEXIST));
    return {};
}
