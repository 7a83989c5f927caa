// The record of what an installation created: its files, its folders and
// its menu entries, kept in the destination folder as "setup.uninstall",
// one absolute path a line after "file " or "dir ". Each entry is written
// out as soon as the thing exists, so even an installation that stopped
// half way can be undone.
//
// Undoing removes exactly what the record names: the files, then the
// folders from the last created to the first, each only while it is empty,
// so that nothing the user put there since goes with them. Entries outside
// the destination and the menu folders are never touched.
#pragma once

#include "base/failure.h"

#include <string>
#include <vector>

inline constexpr const char* kInstallRecordName = "setup.uninstall";

class TInstallRecord {
  public:
    // Opens (creating or extending) the record in destination, an absolute
    // folder that exists. 1 on success, 0 with the reason.
    int open(const std::string& destination, TFailure* failure = nullptr);

    int addFile(const std::string& path, TFailure* failure = nullptr);
    int addDir(const std::string& path, TFailure* failure = nullptr);
    bool contains(const std::string& path) const;

    const std::string& path() const { return recordPath_; }

  private:
    int add(const char* kind, const std::string& path, TFailure* failure);

    std::string recordPath_;
    std::vector<std::string> paths_;
};

// The folders where menu entries live, under the user's data and config
// folders (XDG_DATA_HOME, XDG_CONFIG_HOME, or ~/.local/share and ~/.config).
std::string userDataHome();
std::string userConfigHome();

// Removes what the record in destination names, the record itself, and
// the folders it names (the destination and those made above it included)
// when they are empty. Reports each removal through report when given. 1
// when everything named is gone (a folder still holding other files stays
// and is reported), 0 with the reason when the record cannot be read or a
// removal fails.
int uninstall(const std::string& destination, std::vector<std::string>* report = nullptr,
              TFailure* failure = nullptr);
