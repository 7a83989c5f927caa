// The file operations of an installation. Inside the destination nothing is
// reached by its path: every folder is opened one level at a time from the
// destination's descriptor without following a link, and a link where the
// installation puts a folder or a file is refused. Files are written under
// a temporary name in their final folder, flushed, then renamed into place,
// so that a failed copy or a full disk never leaves a half-written file
// under the final name; the temporary name is in the record before the file
// exists, so that what a killed installation left is found and removed.
#pragma once

#include "base/failure.h"

#include <string>
#include <sys/types.h>

class TInstallRecord;

std::string joinPath(const std::string& dir, const std::string& name);

// Makes the absolute folder and every missing folder above it, following
// links as any path would; each one made is added to record when given. 1
// on success, 0 with the reason.
int makeFolders(const std::string& folder, TInstallRecord* record, TFailure* failure = nullptr);

// Opens the folder at path, relative to the folder open as base ("" for base
// itself), one name at a time and never through a link. With record, the
// folders missing are made and recorded first. Returns the descriptor, or
// -1 with the reason; shown names the place of base in a failure.
int openFolderBeneath(int base, const std::string& shown, const std::string& path,
                      TInstallRecord* record, TFailure* failure = nullptr);

// The SHA-256 digest of what is at name in the folder open as dir, read
// without following a link (a link's digest is that of its target's name).
// 1 with the digest, 0 when nothing is there, -1 when it is neither a file
// nor a link or cannot be read.
int digestAt(int dir, const std::string& name, std::string& digest);

// Installs a file at path (relative to the destination, or absolute for the
// menu entries) with content copied from the file from, or the bytes given,
// and its permission bits. A file already there that the installation did
// not write as it stands is the user's: it stays, the shipped file is
// written beside it as "NAME.new" (or "NAME.new2" and on when that is the
// user's too), and keptAs is set to the path written; otherwise keptAs is
// cleared. 1 on success, 0 with the reason.
int installCopy(TInstallRecord& record, const std::string& from, const std::string& path,
                std::string& keptAs, TFailure* failure = nullptr);
int installText(TInstallRecord& record, const std::string& path, const std::string& bytes,
                std::string& keptAs, TFailure* failure = nullptr);

// The kilobytes free for an ordinary user on the file system that holds
// path (or its nearest existing parent); -1 when unknown.
long long freeKilobytes(const std::string& path);

// "~" and "~/..." name the home folder; a relative path is taken from the
// working folder. The result has no trailing "/".
std::string expandDestination(const std::string& destination);
