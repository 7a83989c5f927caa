#include "datastore/referencetables.h"

#include "datastore/datafiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

char businessTypes[kMaxBusinessTypes][50];
char businessTypesPlural[kMaxBusinessTypes][54];
int16_t numBusinessTypes = 0;
char regions[kMaxRegions][20];
int16_t numRegions = 0;
char states[kNumStates][20];
int16_t statesToRegions[kNumStates];
char abbr[kNumStates][3];
int16_t regionsToUse = 0;

namespace {

// Reads one line into buffer (at most max characters; the rest of a longer
// line is dropped, never read as the next line). The line feed is consumed
// and a carriage return before it is removed. As with the C library, the
// end of the file counts as reached only once a read has met it.
void readLine(FILE* f, char* buffer, int max) {
    int len = 0;
    bool cut = false;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
        if (len < max)
            buffer[len++] = static_cast<char>(c);
        else
            cut = true;
    }
    if (!cut && len > 0 && buffer[len - 1] == '\r')
        --len;
    buffer[len] = '\0';
}

FILE* openTable(const char* name, const char* message, TFailure* failure) {
    const std::string path = dataFilePath(name);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        TFailure why = systemFailure("open", path, errno);
        why.message = message;
        fail(failure, std::move(why));
    }
    return f;
}

// Reads the first decimal number of text; false when it holds none.
bool parseNumber(const char*& p, long& value) {
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        p = start;
        return false;
    }
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 100000000L)
            v = v * 10 + (*p - '0');
        ++p;
    }
    value = negative ? -v : v;
    return true;
}

int16_t findEntry(const char* text, const char* table, size_t stride, int count) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(text, table + static_cast<size_t>(i) * stride) == 0)
            return static_cast<int16_t>(i);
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
    FILE* f = openTable("types.tbk", "Could not find business types file.\nAborting.", failure);
    if (!f)
        return 0;
    numBusinessTypes = 0;
    while (!std::feof(f) && numBusinessTypes < kMaxBusinessTypes) {
        char* entry = businessTypes[numBusinessTypes];
        readLine(f, entry, 49);
        if (entry[0] != '\0') {
            pluralize(entry, businessTypesPlural[numBusinessTypes]);
            ++numBusinessTypes;
        }
    }
    std::fclose(f);
    return 1;
}

int readRegions(TFailure* failure) {
    FILE* f = openTable(regionsFileName(regionsToUse),
                        "Could not find geographic regions file.\nAborting.", failure);
    if (!f)
        return 0;
    numRegions = 0;
    while (!std::feof(f) && numRegions < kMaxRegions) {
        readLine(f, regions[numRegions], 19);
        if (regions[numRegions][0] != '\0')
            ++numRegions;
    }
    std::fclose(f);
    return 1;
}

int readStates(TFailure* failure) {
    FILE* f = openTable(statesFileName(regionsToUse), "Could not find states file.\nAborting.",
                        failure);
    if (!f)
        return 0;
    char line[256];
    for (int i = 0; !std::feof(f) && i < kNumStates; ++i) {
        readLine(f, states[i], 19);
        readLine(f, line, 255);
        const char* p = line;
        long region;
        if (!parseNumber(p, region))
            continue;
        // A region number outside the table means no region.
        statesToRegions[i] = (region >= 0 && region < kMaxRegions) ? static_cast<int16_t>(region)
                                                                   : static_cast<int16_t>(-1);
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != '\0') {
            int k = 0;
            while (k < 2 && p[k] != '\0' && p[k] != ' ' && p[k] != '\t') {
                abbr[i][k] = p[k];
                ++k;
            }
            abbr[i][k] = '\0';
        }
    }
    std::fclose(f);
    return 1;
}

int loadReferenceTables(TFailure* failure) {
    if (!readBusinessTypes(failure))
        return 0;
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
    if (len > 0 && plural[len - 1] == 'y')
        std::memcpy(plural + len - 1, "ies", 4);
    else
        std::memcpy(plural + len, "s", 2);
}

int16_t getBusinessTypeID(const char* name) {
    return findEntry(name, businessTypes[0], sizeof businessTypes[0], numBusinessTypes);
}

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
