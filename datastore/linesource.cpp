// The three ways of reading the lines of the database file.
#include "datastore/linesource.h"

#include "base/parallel.h"
#include "datastore/recordline.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The lines of the file as its blocks arrive in one buffer: the whole lines
// of a block are parsed at once, a line that does not end in the block is
// carried over to the start of the buffer for the next, and of an
// over-long line only the start is kept.
class TBlockParser {
  public:
    TBlockParser(char* buffer, const TLineSource::TRunHandler& handler)
        : buffer_(buffer), handler_(handler) {}

    // Where the next block is to be read.
    char* readPosition() const { return buffer_ + carried_; }

    // Parses the got bytes just read at readPosition(). Returns false once
    // the end-of-file byte has ended the file.
    bool parseBlock(size_t got) {
        char* p = buffer_;
        char* end = buffer_ + carried_ + got;
        char* eof = static_cast<char*>(std::memchr(buffer_ + carried_, kEndOfFileByte, got));
        if (eof)
            end = eof;
        if (skipping_) {
            char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            p = nl ? nl + 1 : end;
            skipping_ = nl == nullptr;
        }
        char* last = afterLastLineFeed(p, end);
        if (last > p) {
            handler_(p, last);
            p = last;
        }
        size_t rest = static_cast<size_t>(end - p);
        if (!skipping_ && rest > static_cast<size_t>(kMaxLineLength) + 1) {
            // Keep the start of an over-long line, drop the rest of it. The
            // line goes on past the block, so it is read as any line longer
            // than the limit: a carriage return among its first characters
            // is one of them, not its end.
            handler_(p, p + rest);
            skipping_ = true;
        }
        if (skipping_)
            rest = 0;
        std::memmove(buffer_, p, rest);
        carried_ = rest;
        return eof == nullptr;
    }

    // The last line, which no line feed ended.
    void finish() {
        if (carried_ > 0 && !skipping_)
            handler_(buffer_, buffer_ + carried_);
    }

  private:
    static char* afterLastLineFeed(char* begin, char* end) {
        for (char* q = end; q > begin; --q) {
            if (q[-1] == '\n')
                return q;
        }
        return begin;
    }

    char* buffer_;
    const TLineSource::TRunHandler& handler_;
    size_t carried_ = 0;    // bytes of an unfinished line at the buffer's start
    bool skipping_ = false; // inside the dropped rest of an over-long line
};

// Of a window [p, end) of the rest of a line longer than a window: how many
// bytes go with the line, its line feed included; skipping ends with the
// line, and eof is set when an end-of-file byte ends the file in it.
size_t passLongLine(const char* p, const char* end, bool& skipping, bool& eof) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* stop = nl ? static_cast<const char*>(nl) : end;
    eof = std::memchr(p, kEndOfFileByte, static_cast<size_t>(stop - p)) != nullptr;
    skipping = nl == nullptr;
    return static_cast<size_t>(nl ? stop + 1 - p : end - p);
}

// Hands the lines of a window [p, end) to handler, up to its last line
// feed unless it is the file's last window: how many bytes were handed. A
// window in which no line ends is the start of a line longer than any kept,
// handed whole, its rest passed by (skipping). The end-of-file byte ends
// the file, and the line it is in (eof).
size_t handWindow(const char* p, const char* end, bool last,
                  const TLineSource::TRunHandler& handler, bool& skipping, bool& eof) {
    const char* runEnd = end;
    if (!last) {
        const void* nl = ::memrchr(p, '\n', static_cast<size_t>(end - p));
        runEnd = nl ? static_cast<const char*>(nl) + 1 : end;
        skipping = nl == nullptr;
    }
    if (const void* at = std::memchr(p, kEndOfFileByte, static_cast<size_t>(runEnd - p))) {
        if (static_cast<const char*>(at) > p)
            handler(p, static_cast<const char*>(at));
        eof = true;
        return 0;
    }
    handler(p, runEnd);
    return static_cast<size_t>(runEnd - p);
}

} // namespace

// Maps the open database file and hands its lines to handler a window of
// about windowBytes at a time. Each window is mapped in turn into one place
// the size of a window, over the one before, so that no more than a window
// of the file is ever mapped or held, however large the file or its lines:
// of a line longer than a window the window's part is handed over and the
// rest passed by. Nothing is copied or cleared: the pages are those of the
// system's cache. Returns 0, the system's error number, or kNotMapped.
int TLineSource::mapped(size_t windowBytes, const TRunHandler& handler,
                        const std::function<void(size_t)>& onMapped) const {
    const int fd = fd_;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return kNotMapped;
    const size_t size = static_cast<size_t>(info.st_size);
    if (size == 0)
        return 0;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // A window holds several lines of the longest kept, and starts up to a
    // page before its first byte.
    const size_t longest = size_t{4} * (kMaxLineLength + 2);
    const size_t window =
        ((windowBytes > longest ? windowBytes : longest) + page - 1) / page * page;
    const size_t span = window + page;
    void* place =
        ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (place == MAP_FAILED)
        return kNotMapped;
    std::unique_ptr<void, std::function<void(void*)>> unmap(place,
                                                            [span](void* p) { ::munmap(p, span); });
    bool skipping = false; // inside the rest of a line longer than a window
    for (size_t offset = 0; offset < size;) {
        const size_t base = offset / page * page;
        const size_t length = size - base < span ? size - base : span;
        void* mapped =
            ::mmap(place, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(base));
        if (mapped == MAP_FAILED)
            return offset == 0 ? kNotMapped : errno;
        if (offset == 0 && onMapped)
            onMapped(size);
        const char* p = static_cast<const char*>(mapped) + (offset - base);
        const size_t left = base + length - offset;
        const char* end = p + (left < window ? left : window);
        bool eof = false;
        offset += skipping ? passLongLine(p, end, skipping, eof)
                           : handWindow(p, end, offset + static_cast<size_t>(end - p) == size,
                                        handler, skipping, eof);
        if (eof)
            return 0;
    }
    return 0;
}

int TLineSource::inOrder(size_t blockBytes, const TRunHandler& handler) const {
    const int fd = fd_;
    // The file is read in large blocks into one buffer, no larger than the
    // file needs and not cleared.
    size_t kBlock = blockBytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size >= 0 &&
        static_cast<size_t>(info.st_size) + 1 < kBlock) {
        kBlock = static_cast<size_t>(info.st_size) + 1;
    }
    // One buffer, reused for every block, on huge pages where the system
    // offers them: a few page faults instead of one per 4 KB.
    const size_t bufferBytes = kBlock + kMaxLineLength + 2;
    void* mapped =
        ::mmap(nullptr, bufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return errno;
#ifdef MADV_HUGEPAGE
    ::madvise(mapped, bufferBytes, MADV_HUGEPAGE);
#endif
    std::unique_ptr<void, std::function<void(void*)>> storage(
        mapped, [bufferBytes](void* p) { ::munmap(p, bufferBytes); });
    TBlockParser parser(static_cast<char*>(mapped), handler);
    for (;;) {
        ssize_t got = ::read(fd, parser.readPosition(), kBlock);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0 || !parser.parseBlock(static_cast<size_t>(got)))
            break;
    }
    parser.finish();
    return 0;
}

namespace {

// Bytes read past the end of a piece: the kept part of a line that starts
// in it, and enough more to tell a longer line from one that ends there.
constexpr size_t kPieceMargin = kMaxLineLength + 6;

// Reads the bytes [from, to) of the file into buffer. Returns how many were
// read, fewer only at the file's end, or the system's error number as a
// negative count.
ssize_t readAt(int fd, char* buffer, size_t from, size_t to) {
    size_t done = 0;
    while (from + done < to) {
        const ssize_t got =
            ::pread(fd, buffer + done, to - from - done, static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -errno;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// How one piece of the file went.
struct TPieceRead {
    int error = 0;        // of a read that failed
    bool inOrder = false; // an end-of-file byte, or a file that shrank
};

// Hands the lines that start in piece [start, end) of a file of size
// bytes, read with its byte before and kPieceMargin after into buffer, to
// handler.
void readPiece(int fd, size_t size, size_t k, size_t start, size_t end, char* buffer,
               TPieceRead& read, const TLineSource::TPieceHandler& handler) {
    const size_t from = start > 0 ? start - 1 : 0;
    const size_t to = end + kPieceMargin < size ? end + kPieceMargin : size;
    const ssize_t got = readAt(fd, buffer, from, to);
    if (got < 0) {
        read.error = static_cast<int>(-got);
        return;
    }
    // The end-of-file byte ends the file in the middle of a line, perhaps of
    // one that began pieces before: such files are read in order.
    if (static_cast<size_t>(got) < to - from || std::memchr(buffer, kEndOfFileByte, to - from)) {
        read.inOrder = true;
        return;
    }
    const char* own = buffer + (start - from);
    const char* ownEnd = buffer + (end - from);
    const char* dataEnd = buffer + (to - from);
    // The first line that starts in the piece, after the line feed that
    // ends the line before.
    const char* first = start > 0 && buffer[0] != '\n' ? lineCut(own, ownEnd) : own;
    if (first >= ownEnd)
        return;
    // The last ends at the first line feed from the piece's last byte on;
    // one that goes on past the margin is longer than any line kept, and
    // what was read of it is its kept part.
    handler(k, first, lineCut(ownEnd - 1, dataEnd));
}

} // namespace

int TLineSource::inPieces(size_t size, size_t pieceBytes, unsigned threads,
                          const TPieceHandler& handler) const {
    const size_t pieces = (size + pieceBytes - 1) / pieceBytes;
    std::vector<TPieceRead> reads(pieces);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfMemory{false};
    // Each thread takes the next piece until none is left, reading into a
    // buffer of its own.
    const unsigned used = pieces < threads ? static_cast<unsigned>(pieces) : threads;
    parallel::forEach(used, used, [&](size_t) {
        try {
            std::unique_ptr<char[]> buffer(new char[pieceBytes + kPieceMargin + 1]);
            for (size_t k = next++; k < pieces && !stop; k = next++) {
                const size_t start = k * pieceBytes;
                const size_t end = size - start > pieceBytes ? start + pieceBytes : size;
                readPiece(fd_, size, k, start, end, buffer.get(), reads[k], handler);
                if (reads[k].error != 0 || reads[k].inOrder)
                    stop = true;
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            stop = true;
        }
    });
    if (outOfMemory)
        return ENOMEM;
    for (const TPieceRead& read : reads) {
        if (read.error != 0)
            return read.error;
        if (read.inOrder)
            return kReadInOrder;
    }
    return 0;
}
