// Writing and reading saved search files, and running one on the records in memory.
#include "search/savedsearch.h"

#include "base/atomicfile.h"
#include "base/host.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A number of the file into an int16 entry, saturated to its range. A
// number that cannot be read consumes nothing but the white space before
// it, so the entry keeps what it held, as formatted input of the C library
// leaves it.
void readInt16(TTextReader& in, int16_t& value) {
    long long v;
    if (in.readNumber(v, INT16_MIN, INT16_MAX))
        value = static_cast<int16_t>(v);
}

// Lines up to an empty line (consumed) or the end of the file, appended to
// a list; each cut to the 49 characters of a node.
void readList(TTextReader& in, n** head) {
    n* tail = nullptr;
    std::string line;
    while (in.readLine(line, sizeof(n::value) - 1) && !line.empty())
        tail = appendNode(head, tail, line.c_str());
}

void writeFlags(std::string& out, const int16_t* table, int count) {
    for (int i = 0; i < count; ++i) {
        out += std::to_string(table[i]);
        out += ' ';
    }
    out += "\r\n";
}

void writeList(std::string& out, const n* list) {
    for (; list; list = list->next) {
        out += list->value;
        out += "\r\n";
    }
    out += "\r\n";
}

} // namespace

int readSearchParameters(const char* data, unsigned long length) {
    TTextReader in(data, length);
    TSearchParameters& sp = searchParameters;
    long long scheme = -1;
    if (!in.readNumber(scheme, LLONG_MIN, LLONG_MAX) || (scheme != 0 && scheme != 1))
        scheme = -1;
    readInt16(in, sp.searchFlags);
    readInt16(in, sp.includeFlags);
    for (char& code : sp.delimiters)
        in.readChar(code);
    for (int16_t& entry : sp.typeSelected)
        readInt16(in, entry);
    long long music;
    if (in.readNumber(music, LLONG_MIN, LLONG_MAX) && music >= INT32_MIN && music <= UINT32_MAX)
        sp.musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
    in.skipLine();
    if (sp.searchFlags & kStageName)
        readList(in, &sp.nameList);
    if (sp.searchFlags & kStageCity)
        readList(in, &sp.cityList);
    if (sp.searchFlags & kStageState) {
        for (int16_t& entry : sp.stateSelected)
            readInt16(in, entry);
    }
    if (sp.searchFlags & kStageRegion) {
        for (int16_t& entry : sp.regionSelected)
            readInt16(in, entry);
    }
    return static_cast<int>(scheme);
}

int saveSearchParameters(const char* path, TFailure* failure) {
    const TSearchParameters& sp = searchParameters;
    std::string out;
    out += std::to_string(regionsToUse) + "\r\n";
    out += std::to_string(sp.searchFlags) + "\r\n";
    out += std::to_string(sp.includeFlags) + "\r\n";
    for (char code : sp.delimiters) {
        out += code;
        out += "\r\n";
    }
    writeFlags(out, sp.typeSelected, kMaxBusinessTypes);
    out += std::to_string(sp.musicTypes) + "\r\n";
    if (sp.searchFlags & kStageName)
        writeList(out, sp.nameList);
    if (sp.searchFlags & kStageCity)
        writeList(out, sp.cityList);
    if (sp.searchFlags & kStageState)
        writeFlags(out, sp.stateSelected, kNumStates);
    if (sp.searchFlags & kStageRegion)
        writeFlags(out, sp.regionSelected, kMaxRegions);

    // Written beside the old search and renamed over it, so that a save that
    // fails leaves the old search as it was.
    return replaceFile(path, out, failure);
}

std::string copiedMessage(int32_t count) {
    return "Copied " + std::to_string(count) + " records to clipboard";
}

int32_t runSavedSearchFile(const char* path, TFailure* failure, const std::function<int32_t()>& run,
                           const std::function<int32_t(TFailure*)>& firstFailure) {
    auto failWith = [&](TFailure why, int32_t result) {
        if (firstFailure) {
            if (const int32_t first = firstFailure(failure))
                return first;
        }
        fail(failure, std::move(why));
        return result;
    };
    std::string data;
    TFailure why;
    if (!readWholeFile(path, kMaxSearchFileBytes, data, &why)) {
        if (why.error == EFBIG)
            why.detail = "the file is too large for a saved search";
        return failWith(std::move(why), -1);
    }
    initializeSearchParameters();
    selectAll();
    const int16_t scheme = regionsToUse;
    const int fileScheme = readSearchParameters(data.data(), data.size());
    const bool switched = fileScheme >= 0 && fileScheme != scheme;
    if (switched && !switchRegionScheme(static_cast<int16_t>(fileScheme), &why)) {
        // A failure that comes first is told as if the scheme had never
        // been switched.
        if (firstFailure) {
            if (const int32_t first = firstFailure(failure)) {
                switchRegionScheme(scheme);
                return first;
            }
        }
        fail(failure, std::move(why));
        return kSearchTablesFailed;
    }
    const int32_t count = run();
    if (count < 0)
        return count;
    if (switched && !switchRegionScheme(scheme, failure))
        return kSearchTablesFailed;
    return count;
}

int32_t loadSearchParameters(const char* path, TFailure* failure) {
    return runSavedSearchFile(path, failure, [] {
        applySearchParameters(searchParameters.searchFlags);
        const int32_t count = copySelectedDataToClipboard();
        messageBox(copiedMessage(count).c_str(), TMessageStyle::Ok);
        return count;
    });
}
