// The list of recent saved searches.
#include "shell/recentsearches.h"

#include <algorithm>

TRecentSearches::TRecentSearches(const std::vector<std::string>& paths) {
    // From the oldest to the newest, so that the first of a repeat stays.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (!it->empty())
            note(*it);
    }
}

void TRecentSearches::note(const std::string& path) {
    forget(path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kMost)
        paths_.resize(kMost);
}

void TRecentSearches::forget(const std::string& path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

std::string TRecentSearches::menuText(size_t index, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (char c : name) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}
