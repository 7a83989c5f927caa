// The dismissed groups of duplicates and their file.
#include "datastore/dismissedduplicates.h"

#include "base/atomicfile.h"
#include "base/textreader.h"
#include "datastore/journal.h"
#include "datastore/recordline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a set of text keys, one per group the user dismissed, and filters duplicate groups against
// it. A group's key is the sorted content hashes of its records, and keyOfLine brings a stored
// line to the same form, so membership is a plain string match. Call load before dismiss: dismiss
// rewrites the whole file from the set in memory, so groups not loaded by then are dropped from
// the file.
const char* const kFileName = "dismissed-duplicates";
const char* const kHeader = "Tourbook groups that are not duplicates";
// The file is small; a larger one is not this program's.
constexpr size_t kMaxFileBytes = size_t(16) << 20;

bool isHashToken(const std::string& token) {
    return token.size() == 16 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The key of a line as written; empty when the line is not one.
std::string keyOfLine(const std::string& line) {
    std::vector<std::string> tokens;
    size_t from = 0;
    while (from < line.size()) {
        size_t blank = line.find(' ', from);
        if (blank == std::string::npos)
            blank = line.size();
        if (blank > from)
            tokens.push_back(line.substr(from, blank - from));
        from = blank + 1;
    }
    if (tokens.size() < 2 || !std::all_of(tokens.begin(), tokens.end(), isHashToken))
        return {};
    std::sort(tokens.begin(), tokens.end());
    std::string key;
    for (const std::string& t : tokens) {
        if (!key.empty())
            key += ' ';
        key += t;
    }
    return key;
}

// Makes each ancestor in turn, then the folder itself: "/a/b" gives "/a", then "/a/b". The search
// starts at 1 so that a leading slash does not yield an empty path.
int makeFolders(const std::string& folder, TFailure* failure) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string at = folder.substr(0, slash);
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(failure, systemFailure("make the folder", at, errno));
        if (slash == std::string::npos)
            return 1;
    }
}

} // namespace

// These values are stored in the file, so a change to the constants or to the line buildRawLine
// makes would leave earlier dismissals unmatched.
uint64_t recordContentHash(const rec& r) {
    char line[512];
    const char* end = buildRawLine(&r, line);
    uint64_t h = 0xCBF29CE484222325ULL;
    for (const char* p = line; p < end; ++p) {
        h ^= static_cast<unsigned char>(*p);
        h *= 0x100000001B3ULL;
    }
    return h;
}

std::string TDismissedDuplicates::defaultPath() {
    return journalFolder() + "/" + kFileName;
}

TDismissedDuplicates::TDismissedDuplicates(std::string path) : path_(std::move(path)) {}

int TDismissedDuplicates::load(TFailure* failure) {
    // Only ENOENT counts as no file; any other error goes on to readWholeFile, which reports it.
    if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT)
        return 1;
    std::string text;
    if (!readWholeFile(path_.c_str(), kMaxFileBytes, text, failure))
        return 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string key = keyOfLine(text.substr(from, end - from));
        if (!key.empty())
            groups_.insert(std::move(key));
        from = end + 1;
    }
    return 1;
}

std::string TDismissedDuplicates::keyOf(const TDuplicateGroup& group) {
    std::vector<uint64_t> hashes;
    hashes.reserve(group.records.size());
    for (const rec* r : group.records)
        hashes.push_back(recordContentHash(*r));
    std::sort(hashes.begin(), hashes.end());
    std::string key;
    for (uint64_t h : hashes) {
        char hex[17];
        // Zero padding to a fixed width makes numeric order equal text order, so this key matches
        // the one keyOfLine sorts as strings; 0x1f becomes 000000000000001f.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        if (!key.empty())
            key += ' ';
        key += hex;
    }
    return key;
}

bool TDismissedDuplicates::isDismissed(const TDuplicateGroup& group) const {
    return groups_.count(keyOf(group)) != 0;
}

int TDismissedDuplicates::dismiss(const TDuplicateGroup& group, TFailure* failure) {
    groups_.insert(keyOf(group));
    const size_t slash = path_.rfind('/');
    // A bare file name or one directly under the root has no folder to make.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path_.substr(0, slash), failure))
        return 0;
    std::string text = std::string(kHeader) + "\n";
    for (const std::string& key : groups_)
        text += key + "\n";
    return replaceFile(path_, text, failure);
}

std::vector<TDuplicateGroup>
TDismissedDuplicates::without(std::vector<TDuplicateGroup> groups) const {
    // With nothing dismissed, no record needs hashing.
    if (groups_.empty())
        return groups;
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [this](const TDuplicateGroup& g) { return isDismissed(g); }),
                 groups.end());
    return groups;
}
