// The record of what an installation created: its files with the digest of
// what it wrote in each, its folders, its menu entries, the temporary files
// it is about to make, and the user's files it found in its way and kept.
// It lives in the destination folder as "setup.uninstall", a line an entry:
//
//   dir PATH            a folder made
//   file DIGEST PATH    a file written, with the SHA-256 of its content
//   temp PATH           a temporary file that may exist
//   kept PATH           a file of the user's that stands where one was due
//
// A PATH inside the destination is relative to it; the folders made for
// the destination and the menu entries are absolute. Records written by
// earlier versions hold "file PATH" and "dir PATH" with absolute paths and
// no digest; they are read as well.
//
// The record is rewritten whole for every entry, through a temporary file
// and a rename, so that a killed installation leaves either the record
// before the entry or the one after it, and each entry is there before the
// thing it names exists.
#pragma once

#include "base/failure.h"

#include <string>
#include <vector>

inline constexpr const char* kInstallRecordName = "setup.uninstall";
// The temporary file through which the record is rewritten.
inline constexpr const char* kInstallRecordTemporary = ".setup.uninstall.tmp";

struct TRecordEntry {
    enum class TKind { Dir, File, Temp, Kept };
    TKind kind = TKind::File;
    std::string path;
    std::string digest; // File: empty when an earlier version wrote it
};

class TInstallRecord {
  public:
    TInstallRecord() = default;
    ~TInstallRecord();
    TInstallRecord(const TInstallRecord&) = delete;
    TInstallRecord& operator=(const TInstallRecord&) = delete;

    // Opens the destination, an absolute folder that exists, and the record
    // in it: an earlier record is read, the temporary files it names are
    // removed, and the record is written anew. A link where the record
    // lies is refused. 1 on success, 0 with the reason.
    int open(const std::string& destination, TFailure* failure = nullptr);

    // The destination's descriptor, to which the paths inside it are
    // relative; -1 before open.
    int folder() const { return fd_; }
    const std::string& destination() const { return destination_; }

    int addDir(const std::string& path, TFailure* failure = nullptr);
    int addTemp(const std::string& path, TFailure* failure = nullptr);
    int dropTemp(const std::string& path, TFailure* failure = nullptr);
    // Adds digest to the digests of path; those it had stay until settle,
    // so that the file found there is known for either content.
    int addFile(const std::string& path, const std::string& digest, TFailure* failure = nullptr);
    // path now holds digest: its other digests, its kept entry and the
    // temporary file go.
    int settle(const std::string& path, const std::string& digest, const std::string& temp,
               TFailure* failure = nullptr);
    int addKept(const std::string& path, TFailure* failure = nullptr);

    // Whether the record holds a file entry for path with this digest.
    bool wrote(const std::string& path, const std::string& digest) const;
    bool contains(const std::string& path) const;
    const std::vector<TRecordEntry>& entries() const { return entries_; }

    // The file a path names: inside the destination for a relative path.
    std::string fullPath(const std::string& path) const;

  private:
    int save(TFailure* failure);

    std::string destination_;
    int fd_ = -1;
    std::vector<TRecordEntry> entries_;
};

// Reads the record text of destination (relative paths are kept as they
// are; the absolute paths of an earlier version inside destination become
// relative). Lines that are none of the entries are skipped.
std::vector<TRecordEntry> parseInstallRecord(const std::string& text,
                                             const std::string& destination);

// The folders where menu entries live, under the user's data and config
// folders (XDG_DATA_HOME, XDG_CONFIG_HOME, or ~/.local/share and ~/.config).
std::string userDataHome();
std::string userConfigHome();

// Removes what the record in destination names, the record itself, and
// the folders it names (the destination and those made above it included)
// when they are empty. A file goes only while it holds what the
// installation wrote; one changed since, and a file of the user's that the
// installation kept, stay and are named in kept ("Kept 1 changed file:
// data.tbk"). Inside the destination nothing is reached through a link.
// Reports each removal through report when given. 1 when everything named
// is gone or kept, 0 with the reason when the record cannot be read or a
// removal fails.
int uninstall(const std::string& destination, std::vector<std::string>* report = nullptr,
              TFailure* failure = nullptr, std::vector<std::string>* kept = nullptr);

// The line that names the files kept: "Kept 1 changed file: a" or "Kept 2
// changed files: a, b"; empty for none.
std::string keptChangedFilesLine(const std::vector<std::string>& names);
