#include "search/savedsearch.h"

#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "base/host.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A cursor over the file's bytes that reads the way formatted input of the
// C library does: a number that cannot be read consumes nothing but the
// white space before it, so the value it was meant for keeps what it held.
class TSearchReader {
  public:
    TSearchReader(const char* data, size_t length) : p_(data), end_(data + length) {}

    bool atEnd() const { return p_ >= end_; }

    bool readNumber(long long& value) {
        skipWhite();
        const char* q = p_;
        bool negative = false;
        if (q < end_ && (*q == '-' || *q == '+')) {
            negative = *q == '-';
            ++q;
        }
        if (q >= end_ || *q < '0' || *q > '9')
            return false;
        long long v = 0;
        while (q < end_ && *q >= '0' && *q <= '9') {
            if (v < 10000000000LL)
                v = v * 10 + (*q - '0');
            ++q;
        }
        p_ = q;
        value = negative ? -v : v;
        return true;
    }

    bool readInt16(int16_t& value) {
        long long v;
        if (!readNumber(v))
            return false;
        value = static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
        return true;
    }

    // The next character that is not a blank, tab or line end.
    bool readCode(char& code) {
        skipWhite();
        if (atEnd())
            return false;
        code = *p_++;
        return true;
    }

    void skipLine() {
        while (p_ < end_ && *p_++ != '\n') {
        }
    }

    // One line without its line end, cut to max characters. False at the
    // end of the file.
    bool readLine(std::string& line, size_t max) {
        if (atEnd())
            return false;
        const char* start = p_;
        while (p_ < end_ && *p_ != '\n')
            ++p_;
        const char* stop = p_;
        if (p_ < end_)
            ++p_;
        if (stop > start && stop[-1] == '\r')
            --stop;
        size_t len = static_cast<size_t>(stop - start);
        line.assign(start, len > max ? max : len);
        return true;
    }

    // Lines up to an empty line (consumed) or the end of the file, appended
    // to a list.
    void readList(n** head) {
        n* tail = nullptr;
        std::string line;
        while (readLine(line, 49) && !line.empty())
            tail = appendNode(head, tail, line.c_str());
    }

  private:
    void skipWhite() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n' ||
                             *p_ == '\v' || *p_ == '\f'))
            ++p_;
    }

    const char* p_;
    const char* end_;
};

bool readWholeFile(const char* path, std::string& data) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        data.append(block, got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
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
    TSearchReader in(data, length);
    TSearchParameters& sp = searchParameters;
    long long scheme = -1;
    if (!in.readNumber(scheme) || (scheme != 0 && scheme != 1))
        scheme = -1;
    in.readInt16(sp.searchFlags);
    in.readInt16(sp.includeFlags);
    for (char& code : sp.delimiters)
        in.readCode(code);
    for (int16_t& entry : sp.typeSelected)
        in.readInt16(entry);
    long long music;
    if (in.readNumber(music) && music >= INT32_MIN && music <= UINT32_MAX)
        sp.musicTypes = static_cast<int32_t>(static_cast<uint32_t>(music));
    in.skipLine();
    if (sp.searchFlags & kStageName)
        in.readList(&sp.nameList);
    if (sp.searchFlags & kStageCity)
        in.readList(&sp.cityList);
    if (sp.searchFlags & kStageState)
        for (int16_t& entry : sp.stateSelected)
            in.readInt16(entry);
    if (sp.searchFlags & kStageRegion)
        for (int16_t& entry : sp.regionSelected)
            in.readInt16(entry);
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
    writeFlags(out, sp.typeSelected, 20);
    out += std::to_string(sp.musicTypes) + "\r\n";
    if (sp.searchFlags & kStageName)
        writeList(out, sp.nameList);
    if (sp.searchFlags & kStageCity)
        writeList(out, sp.cityList);
    if (sp.searchFlags & kStageState)
        writeFlags(out, sp.stateSelected, 51);
    if (sp.searchFlags & kStageRegion)
        writeFlags(out, sp.regionSelected, 20);

    FILE* f = std::fopen(path, "wb");
    if (!f)
        return fail(failure, systemFailure("open", path, errno));
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        return fail(failure, systemFailure("write", path, errno));
    return 1;
}

int32_t loadSearchParameters(const char* path, TFailure* failure) {
    std::string data;
    if (!readWholeFile(path, data)) {
        fail(failure, systemFailure("read", path, errno));
        return -1;
    }
    initializeSearchParameters();
    selectAll();
    const int16_t scheme = regionsToUse;
    int fileScheme = readSearchParameters(data.data(), data.size());
    bool switched = fileScheme >= 0 && fileScheme != scheme;
    if (switched && !switchRegionScheme(static_cast<int16_t>(fileScheme), failure))
        return kSearchTablesFailed;
    applySearchParameters(searchParameters.searchFlags);
    int32_t count = copySelectedDataToClipboard();
    char message[64];
    std::snprintf(message, sizeof message, "Copied %d records to clipboard",
                  static_cast<int>(count));
    messageBox(message, TMessageStyle::Ok);
    if (switched && !switchRegionScheme(scheme, failure))
        return kSearchTablesFailed;
    return count;
}
