// Reading the database file: its lines, from whichever way the file is
// read, parsed into the records of recordList on several threads.
#include "datastore/database.h"

#include "base/parallel.h"
#include "datastore/datafiles.h"
#include "datastore/linesource.h"
#include "datastore/recordline.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The records parsed from a stretch of the file, in file order.
struct TChain {
    rec* head = nullptr;
    rec* tail = nullptr;

    // Links both chains, so that the loaded list is selected as a whole
    // without another walk over it.
    void append(rec* r) {
        if (tail) {
            tail->next = r;
            tail->nextSelected = r;
        } else {
            head = r;
        }
        tail = r;
    }
    void append(const TChain& other) {
        if (!other.head)
            return;
        append(other.head);
        tail = other.tail;
    }
};

// The lines of a stretch of the file are taken a piece of about this size
// at a time: found, given their records, then parsed while their bytes are
// still in the processor's cache.
constexpr size_t kPieceBytes = size_t(64) << 10;

// Parses the lines of [begin, end), each but the last ended by a line feed
// (the last may lack it). Room is taken for the records that the lines
// make, not for every line feed, so that a file of empty lines asks for no
// memory. Throws std::bad_alloc when the records do not fit.
TChain parseLines(const char* begin, const char* end) {
    TChain chain;
    std::vector<TScannedLine> lines; // those that make records
    lines.reserve(kPieceBytes / 64);
    for (const char* p = begin; p < end;) {
        lines.clear();
        const char* const pieceEnd =
            static_cast<size_t>(end - p) > kPieceBytes ? p + kPieceBytes : end;
        p = scanLines(p, pieceEnd, end, lines);
        if (lines.empty())
            continue;
        rec* r = allocateRecordArray(lines.size());
        for (const TScannedLine& line : lines) {
            parseScannedLine(line, r);
            r->next = nullptr;
            r->nextSelected = nullptr;
            chain.append(r++);
        }
    }
    return chain;
}

// Below this a run of lines is parsed on one thread.
constexpr size_t kParallelBytes = size_t(64) << 10;

// The pieces in which a large run is handed to the threads: many for each
// thread, so that one the system keeps waiting holds the others up for no
// more than a piece.
constexpr size_t kThreadPieceBytes = size_t(256) << 10;

// The records of the run [begin, end) in file order, its pieces parsed on
// up to threads threads. Throws std::bad_alloc when they do not fit, once
// every piece is done.
TChain parseRun(const char* begin, const char* end, unsigned threads) {
    if (threads <= 1 || static_cast<size_t>(end - begin) < kParallelBytes)
        return parseLines(begin, end);
    std::vector<const char*> cuts{begin};
    for (const char* p = begin; p < end;) {
        p = static_cast<size_t>(end - p) > kThreadPieceBytes ? lineCut(p + kThreadPieceBytes, end)
                                                             : end;
        cuts.push_back(p);
    }
    const size_t pieces = cuts.size() - 1;
    std::vector<TChain> chains(pieces);
    std::atomic<bool> outOfMemory{false};
    parallel::forEach(pieces, threads, [&](size_t k) {
        try {
            chains[k] = parseLines(cuts[k], cuts[k + 1]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        throw std::bad_alloc();
    TChain chain;
    for (const TChain& part : chains)
        chain.append(part);
    return chain;
}

// The most threads the loader parses on: past that the memory, not the
// processors, sets the pace.
constexpr unsigned kLoaderThreads = 8;

// How the loader reads the file (setLoaderReading).
size_t loaderBlockBytes = size_t(16) << 20;
bool loaderMapsFile = true;

int databaseFailure(TFailure* failure, const char* step, const std::string& path, int error) {
    TFailure why = systemFailure(step, path, error);
    if (error == ENOMEM) {
        why.kind = TFailureKind::NoMemory;
        why.detail = "its records do not fit in memory";
    }
    why.message = "Could not read database file " + path + ": " + why.reason() + ".\nAborting.";
    return fail(failure, std::move(why));
}

// The result of readDatabaseInPieces when the file is to be read in order
// instead.
constexpr int kReadInOrder = TLineSource::kReadInOrder;

// Loads a regular file in pieces (TLineSource::inPieces), each piece parsed
// where it was read. Returns 1 with the records (none when there is no
// file), 0 with the failure, or kReadInOrder.
int readDatabaseInPieces(TChain& chain, TFailure* failure) {
    if (!loaderMapsFile)
        return kReadInOrder;
    const std::string path = dataFilePath(kDatabaseFileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;
        return databaseFailure(failure, "open", path, errno);
    }
    struct stat info;
    int result = kReadInOrder;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const size_t pieceBytes =
            loaderBlockBytes < kThreadPieceBytes ? loaderBlockBytes : kThreadPieceBytes;
        const size_t size = static_cast<size_t>(info.st_size);
        std::vector<TChain> parts((size + pieceBytes - 1) / pieceBytes);
        const int error =
            TLineSource(fd).inPieces(size, pieceBytes, parserThreads(),
                                     [&parts](size_t k, const char* begin, const char* end) {
                                         parts[k] = parseLines(begin, end);
                                     });
        if (error == 0) {
            for (const TChain& part : parts)
                chain.append(part);
        }
        result = error == 0 ? 1 : error == kReadInOrder ? kReadInOrder : 0;
        if (result == 0)
            databaseFailure(failure, "read", path, error);
    }
    ::close(fd);
    return result;
}

} // namespace

void setLoaderReading(size_t blockBytes, bool mapFile) {
    loaderBlockBytes = blockBytes ? blockBytes : size_t(16) << 20;
    loaderMapsFile = mapFile;
}

unsigned parserThreads() {
    return parallel::threadCount(kLoaderThreads);
}

int readDatabaseLines(const TLineRunHandler& handler, size_t blockBytes, TFailure* failure,
                      const std::function<void(size_t)>& mapped) {
    const std::string path = dataFilePath(kDatabaseFileName);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No database yet: the database is empty, and the first save
        // creates the file.
        if (errno == ENOENT)
            return 1;
        return databaseFailure(failure, "open", path, errno);
    }
    int error;
    try {
        const size_t bytes = blockBytes ? blockBytes : loaderBlockBytes;
        const TLineSource source(fd);
        error = loaderMapsFile ? source.mapped(bytes, handler, mapped) : TLineSource::kNotMapped;
        if (error == TLineSource::kNotMapped)
            error = source.inOrder(bytes, handler);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    ::close(fd);
    if (error != 0)
        return databaseFailure(failure, "read", path, error);
    return 1;
}

int databaseOpens(TFailure* failure) {
    const std::string path = dataFilePath(kDatabaseFileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 1 : databaseFailure(failure, "open", path, errno);
    // A folder opens, and fails at its first read.
    char byte;
    const ssize_t n = ::pread(fd, &byte, 1, 0);
    const int error = n < 0 ? errno : 0;
    ::close(fd);
    return error ? databaseFailure(failure, "read", path, error) : 1;
}

int readDatabase(TFailure* failure) {
    freeAllRecords();
    TChain chain;
    int result = readDatabaseInPieces(chain, failure);
    if (result == kReadInOrder) {
        freeAllRecords();
        chain = TChain();
        const unsigned threads = parserThreads();
        const TLineRunHandler parse = [&chain, threads](const char* begin, const char* end) {
            chain.append(parseRun(begin, end, threads));
        };
        result = readDatabaseLines(parse, 0, failure);
    }
    if (!result) {
        // Nothing half-read stays: the caller must not save over the file.
        freeAllRecords();
        return 0;
    }
    // Every record is selected, as selectAll would leave it.
    recordList = chain.head;
    selectedRecordList = recordList;
    return 1;
}
