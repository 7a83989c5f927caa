// The file operations of an installation: folders made one level at a time
// and recorded, and files written or copied under a temporary name in their
// final folder, flushed, then renamed into place, so that a failed copy or
// a full disk never leaves a half-written file under the final name.
#pragma once

#include "base/failure.h"

#include <string>
#include <sys/types.h>

class TInstallRecord;

std::string joinPath(const std::string& dir, const std::string& name);

// Makes folder and every missing folder above it; each one made is added
// to record when given. 1 on success, 0 with the reason.
int makeFolders(const std::string& folder, TInstallRecord* record, TFailure* failure = nullptr);

// Writes bytes as the file at path (see above). 1 on success, 0 with the
// reason; the old file, if any, is then untouched.
int writeFileSafely(const std::string& path, const std::string& bytes, TFailure* failure = nullptr);

// Copies the file from to the path to, keeping its permission bits (see
// above): the copy gets them before it is renamed into place, so that an
// installed program is never there without them. 1 on success, 0 with the
// reason.
int copyFileSafely(const std::string& from, const std::string& to, TFailure* failure = nullptr);

// The kilobytes free for an ordinary user on the file system that holds
// path (or its nearest existing parent); -1 when unknown.
long long freeKilobytes(const std::string& path);

// "~" and "~/..." name the home folder; a relative path is taken from the
// working folder. The result has no trailing "/".
std::string expandDestination(const std::string& destination);
