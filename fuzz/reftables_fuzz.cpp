// The reference file readers on arbitrary bytes: the input becomes every
// reference file of both schemes, which are read as at start-up and on a
// change of scheme. Every entry must stay inside its table slot, and the
// counts and region numbers inside their tables.
#include "fuzzsupport.h"

#include "datastore/database.h"
#include "datastore/referencetables.h"

#include <cstring>
#include <string>

namespace {

void checkTables() {
    FUZZ_CHECK(numBusinessTypes >= 0 && numBusinessTypes <= kMaxBusinessTypes);
    FUZZ_CHECK(numRegions >= 0 && numRegions <= kMaxRegions);
    for (int i = 0; i < kMaxBusinessTypes; ++i)
        FUZZ_CHECK(fitsField(businessTypes[i]) && fitsField(businessTypesPlural[i]));
    for (int i = 0; i < numBusinessTypes; ++i) {
        FUZZ_CHECK(businessTypes[i][0] != '\0');
        size_t singular = std::strlen(businessTypes[i]);
        size_t plural = std::strlen(businessTypesPlural[i]);
        FUZZ_CHECK(plural == singular + 1 || plural == singular + 2);
        FUZZ_CHECK(getBusinessTypeID(businessTypes[i]) <= i);
        FUZZ_CHECK(getBusinessTypeIDPlural(businessTypesPlural[i]) <= i);
    }
    for (int i = 0; i < kMaxRegions; ++i) {
        FUZZ_CHECK(fitsField(regions[i]));
        FUZZ_CHECK(getRegionID(regions[i]) <= i);
    }
    for (int i = 0; i < kNumStates; ++i) {
        FUZZ_CHECK(fitsField(states[i]) && fitsField(abbr[i]));
        FUZZ_CHECK(statesToRegions[i] >= -1 && statesToRegions[i] < kMaxRegions);
        FUZZ_CHECK(getStateID(states[i]) <= i);
        FUZZ_CHECK(getStateIDAbbr(abbr[i]) <= i);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TFuzzHost host;
    setHost(&host);
    scratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = scratchDirectory();
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
        writeFile(dir + "/" + name, data, size);
    // Each input starts from empty tables, so that a failure reproduces.
    // Every file is there and readable, so every reader succeeds.
    clearReferenceTables();
    FUZZ_CHECK(readBusinessTypes() == 1);
    FUZZ_CHECK(readRegions() == 1);
    FUZZ_CHECK(readStates() == 1);
    checkTables();
    FUZZ_CHECK(switchRegionScheme(1) == 1);
    checkTables();
    FUZZ_CHECK(switchRegionScheme(0) == 1);
    checkTables();

    // pluralize on a name of any length writes at most its 54 characters.
    const std::string name(reinterpret_cast<const char*>(data), size);
    char plural[54];
    pluralize(name.c_str(), plural);
    FUZZ_CHECK(fitsField(plural));
    return 0;
}
