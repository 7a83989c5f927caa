// Reading the business types, regions and states, and looking names up.
#include "datastore/referencetables.h"

#include "base/textreader.h"
#include "datastore/datafiles.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

char businessTypes[kMaxBusinessTypes][50];
char businessTypesPlural[kMaxBusinessTypes][54];
int16_t numBusinessTypes = 0;
char regions[kMaxRegions][20];
int16_t numRegions = 0;
char states[kNumStates][20];
// Shares its index with states and abbr. Holds a row number of regions, or -1 for no region.
int16_t statesToRegions[kNumStates];
char abbr[kNumStates][3];
int16_t regionsToUse = 0;

namespace {

// An open reference file, read through the bounded reader; the failures
// carry the historical message for a file that cannot be opened and one in
// the same words for a file that cannot be read.
class TTableFile {
  public:
    TTableFile(const char* name, const char* what) : path_(dataFilePath(name)), what_(what) {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            in_ = std::make_unique<TTextReader>(fd_);
        } else {
            // Kept at once, because later calls may overwrite errno before opened() reports it.
            openError_ = errno;
        }
    }
    ~TTableFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    TTableFile(const TTableFile&) = delete;
    TTableFile& operator=(const TTableFile&) = delete;

    // Whether the file was opened; the failure otherwise.
    bool opened(TFailure* failure) const {
        if (fd_ >= 0)
            return true;
        TFailure why = systemFailure("open", path_, openError_);
        why.kind = TFailureKind::MissingFile;
        why.message = std::string("Could not find ") + what_ + " file.\nAborting.";
        fail(failure, std::move(why));
        return false;
    }

    // Valid only after opened() returned true; without a descriptor in_ is null. The same holds
    // for more() and result().
    TTextReader& in() { return *in_; }
    // Whether the reading can go on: not at the end and no read error.
    bool more() const { return !in_->atEnd(); }

    // 1, or 0 with the failure of a read error.
    int result(TFailure* failure) const {
        // A read loop ends alike at the end of the file, on a read error or with a full table;
        // only this test tells the error apart.
        if (!in_->failed())
            return 1;
        TFailure why = systemFailure("read", path_, in_->error());
        why.message = std::string("Could not read ") + what_ + " file " + path_ + ": " +
                      why.reason() + ".\nAborting.";
        return fail(failure, std::move(why));
    }

  private:
    std::string path_;
    const char* what_;
    int fd_ = -1;
    int openError_ = 0;
    std::unique_ptr<TTextReader> in_;
};

// The stride lets one search serve tables of different row widths: with rows of 54 bytes, row 2
// starts at byte 108. The match is exact and case-sensitive, and the first of several equal rows
// wins.
int16_t findEntry(const char* text, const char* table, size_t stride, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(text, table + static_cast<size_t>(i) * stride) == 0)
            return static_cast<int16_t>(i);
    }
    return -1;
}

} // namespace

const char* regionsFileName(int scheme) {
    return scheme == 1 ? "naca_rgs.tbk" : "regions.tbk";
}
const char* statesFileName(int scheme) {
    return scheme == 1 ? "naca_sts.tbk" : "states.tbk";
}

int readBusinessTypes(TFailure* failure) {
    TTableFile file("types.tbk", "business types");
    if (!file.opened(failure))
        return 0;
    numBusinessTypes = 0;
    while (file.more() && numBusinessTypes < kMaxBusinessTypes) {
        char* entry = businessTypes[numBusinessTypes];
        file.in().readLine(entry, sizeof businessTypes[0] - 1);
        // A blank line does not advance the count, so the next line overwrites its slot and the
        // IDs stay without gaps.
        if (entry[0] != '\0') {
            pluralize(entry, businessTypesPlural[numBusinessTypes]);
            ++numBusinessTypes;
        }
    }
    return file.result(failure);
}

int readRegions(TFailure* failure) {
    TTableFile file(regionsFileName(regionsToUse), "geographic regions");
    if (!file.opened(failure))
        return 0;
    numRegions = 0;
    while (file.more() && numRegions < kMaxRegions) {
        file.in().readLine(regions[numRegions], sizeof regions[0] - 1);
        if (regions[numRegions][0] != '\0')
            ++numRegions;
    }
    return file.result(failure);
}

int readStates(TFailure* failure) {
    TTableFile file(statesFileName(regionsToUse), "states");
    if (!file.opened(failure))
        return 0;
    char line[256];
    // Each state takes two lines, its name and then its region number with abbreviation. The slot
    // advances on every pass, even when the second line has no number, so later states keep their
    // positions.
    for (int i = 0; file.more() && i < kNumStates; ++i) {
        file.in().readLine(states[i], sizeof states[0] - 1);
        file.in().readLine(line, sizeof line - 1);
        // The region number and the abbreviation after it; a line without
        // a number keeps the slot's earlier entries.
        TTextReader entry(line, std::strlen(line));
        long long region;
        if (!entry.readNumber(region, LLONG_MIN, LLONG_MAX))
            continue;
        // A region number outside the table means no region.
        statesToRegions[i] = (region >= 0 && region < kMaxRegions) ? static_cast<int16_t>(region)
                                                                   : static_cast<int16_t>(-1);
        entry.readWord(abbr[i], sizeof abbr[0] - 1);
    }
    return file.result(failure);
}

int loadReferenceTables(TFailure* failure) {
    if (!readBusinessTypes(failure))
        return 0;
    // Both readers below choose their file by this value, so that the region numbers of the states
    // fit the regions loaded.
    regionsToUse = 0;
    return readRegions(failure) && readStates(failure) ? 1 : 0;
}

void pluralize(const char* singular, char* plural) {
    // The plural buffer holds 53 characters: room for a singular of 49
    // characters and its longest ending.
    size_t len = std::strlen(singular);
    if (len > 49)
        len = 49;
    std::memcpy(plural, singular, len);
    // The ending replaces the y, and the 4 bytes include the NUL: "Library" has 7 characters,
    // "ies" goes to offset 6, giving "Libraries". An empty singular becomes "s".
    if (len > 0 && plural[len - 1] == 'y') {
        std::memcpy(plural + len - 1, "ies", 4);
    } else {
        std::memcpy(plural + len, "s", 2);
    }
}

int16_t getBusinessTypeID(const char* name) {
    // Only the filled rows are searched, so rows left over from a longer earlier list are not
    // found.
    return findEntry(name, businessTypes[0], sizeof businessTypes[0], numBusinessTypes);
}

// Gives the same ID as the singular, since readBusinessTypes fills both tables at one index.
int16_t getBusinessTypeIDPlural(const char* name) {
    return findEntry(name, businessTypesPlural[0], sizeof businessTypesPlural[0], numBusinessTypes);
}

int16_t getRegionID(const char* name) {
    return findEntry(name, regions[0], sizeof regions[0], kMaxRegions);
}

int16_t getStateID(const char* name) {
    return findEntry(name, states[0], sizeof states[0], kNumStates);
}

int16_t getStateIDAbbr(const char* abbreviation) {
    return findEntry(abbreviation, abbr[0], sizeof abbr[0], kNumStates);
}

void clearReferenceTables() {
    std::memset(businessTypes, 0, sizeof businessTypes);
    std::memset(businessTypesPlural, 0, sizeof businessTypesPlural);
    std::memset(regions, 0, sizeof regions);
    std::memset(states, 0, sizeof states);
    std::memset(statesToRegions, 0, sizeof statesToRegions);
    std::memset(abbr, 0, sizeof abbr);
    numBusinessTypes = 0;
    numRegions = 0;
    regionsToUse = 0;
}
