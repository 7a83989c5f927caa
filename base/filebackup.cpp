// A backup of a file kept beside it.
#include "base/filebackup.h"

#include "base/atomicfile.h"
#include "base/textreader.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

int keepBackup(const std::string& path, const std::string& backup, TFailure* failure,
               std::optional<parallel::TJob<int>>& dropOld) {
    if (::access(path.c_str(), F_OK) != 0)
        return 1; // no file yet, nothing to keep
    const std::string temporary = backup + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // The old backup keeps a second name while the new one takes its
        // place, so that the rename only drops a name; the old file's
        // space is given back beside the writing of the new file.
        const std::string old = backup + ".old" + std::to_string(::getpid());
        ::unlink(old.c_str());
        const bool kept = ::link(backup.c_str(), old.c_str()) == 0;
        if (::rename(temporary.c_str(), backup.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            if (kept)
                ::unlink(old.c_str());
            return fail(failure, systemFailure("rename", backup, error));
        }
        if (kept)
            dropOld.emplace([old] { return ::unlink(old.c_str()); });
        return 1;
    }
    std::string bytes;
    if (!readWholeFile(path.c_str(), SIZE_MAX / 2, bytes, failure))
        return 0;
    return replaceFile(backup, bytes, failure);
}
