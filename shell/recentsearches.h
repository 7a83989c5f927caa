// The saved searches opened or saved last, newest first, as the File menu
// lists them: at most four, each path once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TRecentSearches {
  public:
    static constexpr size_t kMost = 4;

    TRecentSearches() = default;
    // The list as it was kept: empty paths and repeats go, and what lies
    // beyond the fourth.
    explicit TRecentSearches(const std::vector<std::string>& paths);

    // A search was opened or saved at path: it comes first.
    void note(const std::string& path);
    // The file at path is gone: it leaves the list.
    void forget(const std::string& path);

    const std::vector<std::string>& paths() const { return paths_; }

    // The menu item of the entry at index: its number as the mnemonic and
    // the file's name, an ampersand in it doubled ("&1 clubs-rock.tbs").
    static std::string menuText(size_t index, const std::string& path);

  private:
    std::vector<std::string> paths_;
};
