// Replacing a file safely. The new content is written to a temporary file
// beside the file it replaces, flushed to disk and renamed over it, so that
// a failure at any step leaves the old file as it was and no temporary file
// behind.
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <string>

class TAtomicFile {
  public:
    // The file to replace; a symbolic link is followed to the file it
    // names, which is replaced while the link stays a link.
    explicit TAtomicFile(std::string path);
    // Removes the temporary file unless the new content was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file beside the file replaced, with the old
    // file's permissions, owner and group where they may be set. Refuses a
    // file that has no write permission (the file is read-only) and fails
    // when its folder cannot be written to. Returns 1, or 0 with the
    // failure.
    int open(TFailure* failure = nullptr);

    // Appends to the temporary file. Under a file-size limit the write
    // fails with "File too large" instead of ending the program. Returns 1,
    // or 0 with the failure; after a failure every further step fails.
    int write(const char* data, size_t size, TFailure* failure = nullptr);
    int write(const std::string& data, TFailure* failure = nullptr) {
        return write(data.data(), data.size(), failure);
    }

    // Flushes the temporary file to disk and renames it over the file
    // replaced. Returns 1, or 0 with the failure (the old file intact).
    int commit(TFailure* failure = nullptr);

    // The file that is replaced, after following symbolic links.
    const std::string& target() const { return target_; }

  private:
    int failWith(TFailure* out, TFailure failure);
    void discard();

    std::string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
    TFailure failure_;
};

// Writes all size bytes of data to the open file fd, again after an
// interruption, and under a file-size limit with "File too large" instead
// of the signal that would end the process. Returns 0, or the system's
// error number (ENOSPC for a write that takes nothing).
int writeFully(int fd, const char* data, size_t size);

// Removes the temporary files that writes of the file at path left when
// they were killed before their rename: those that no running writer holds
// locked. Returns how many were removed. TAtomicFile::open calls it.
int removeStaleTemporaries(const std::string& path);

// Replaces the file at path with data through a TAtomicFile. Returns 1, or
// 0 with the failure.
int replaceFile(const std::string& path, const std::string& data, TFailure* failure = nullptr);
