// The groups of likely duplicates that the user said are not duplicates
// ("NOT DUPLICATES"), kept in a small file in the user's state folder
// beside the journals. A group is known by the contents of its records (a
// hash of each record's stored fields), so that it stays dismissed as long
// as its records stay as they are, whatever their place in the file, and
// comes back when one of them changes or another record joins it.
//
// The file: a first line naming it, then one line per group: the hashes
// of its records (16 hexadecimal digits each), sorted, separated by blanks.
#pragma once

#include "base/failure.h"
#include "datastore/duplicatefinder.h"
#include "datastore/record.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A hash of the stored fields of a record (the line the database file
// holds for it); links and region do not count.
uint64_t recordContentHash(const rec& r);

class TDismissedDuplicates {
  public:
    // The file in the state folder of the journals.
    static std::string defaultPath();

    explicit TDismissedDuplicates(std::string path = defaultPath());

    // Reads the file; a missing file holds no group. Returns 1, or 0 with
    // the failure (what was read before stays).
    int load(TFailure* failure = nullptr);

    bool isDismissed(const TDuplicateGroup& group) const;
    // Remembers the group and writes the file (atomically; its folder is
    // made when missing). Returns 1, or 0 with the failure; the group is
    // remembered for this run either way.
    int dismiss(const TDuplicateGroup& group, TFailure* failure = nullptr);

    // The groups that are not dismissed, in their order.
    std::vector<TDuplicateGroup> without(std::vector<TDuplicateGroup> groups) const;

    size_t size() const { return groups_.size(); }
    const std::string& path() const { return path_; }

  private:
    static std::string keyOf(const TDuplicateGroup& group);
    std::string path_;
    std::set<std::string> groups_;
};
