// The raw lines of the open database file, read in one of three ways:
// mapped a window at a time, read in order into one buffer, or read in
// pieces at their places on several threads. Each cuts the file at line
// ends with the same rule (lineCut).
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

// The start of the line after the one that holds at: just past the first
// line feed from at on, or end when none follows.
inline const char* lineCut(const char* at, const char* end) {
    if (at >= end)
        return end;
    const void* nl = std::memchr(at, '\n', static_cast<size_t>(end - at));
    return nl ? static_cast<const char*>(nl) + 1 : end;
}

class TLineSource {
  public:
    // Runs of whole lines, in file order: each line of a run ended by a
    // line feed but perhaps the last, up to the first end-of-file byte.
    using TRunHandler = std::function<void(const char* begin, const char* end)>;
    // The lines that start in piece number piece, called on any thread.
    using TPieceHandler = std::function<void(size_t piece, const char* begin, const char* end)>;

    // The result of mapped when the file cannot be mapped.
    static constexpr int kNotMapped = -1;
    // The result of inPieces when the file is to be read in order instead.
    static constexpr int kReadInOrder = -2;

    // The file stays open, and its owner's, while the source reads it.
    explicit TLineSource(int fd) : fd_(fd) {}

    // Maps the file and hands its lines to handler a window of about
    // windowBytes at a time; the pages of each window are given back once
    // its lines are done, so that no more than a window of the file is
    // held. Nothing is copied or cleared: the pages are those of the
    // system's cache. onMapped, when given, is told the file's size before
    // the first run. Returns 0, or kNotMapped. What the handler throws
    // goes through.
    int mapped(size_t windowBytes, const TRunHandler& handler,
               const std::function<void(size_t)>& onMapped) const;

    // Reads the file in blocks of blockBytes into one buffer and hands the
    // whole lines of each block to handler; a line that goes on past a
    // block is carried over to the next, and of an over-long line only
    // its start is kept. Returns 0, or the system's error number of a
    // failed read (ENOMEM when the buffer cannot be had). What the
    // handler throws goes through.
    int inOrder(size_t blockBytes, const TRunHandler& handler) const;

    // Reads a regular file of size bytes in pieces of pieceBytes at their
    // places, on up to threads threads at once, each reading into a buffer
    // of its own and handing the lines that start in its piece to handler
    // while they are in its cache: no page of the file is mapped or copied
    // twice. Returns 0, the system's error number, ENOMEM (also when the
    // handler throws std::bad_alloc), or kReadInOrder for a file that
    // holds an end-of-file byte or shrank: every piece handed over is then
    // to be dropped.
    int inPieces(size_t size, size_t pieceBytes, unsigned threads,
                 const TPieceHandler& handler) const;

  private:
    int fd_;
};
