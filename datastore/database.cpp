// The region scheme in force and the region of a record's state.
#include "datastore/database.h"

#include "datastore/referencetables.h"

int16_t regionOfState(int16_t state) {
    if (state < 0 || state >= kNumStates)
        return -1;
    return statesToRegions[state];
}

int switchRegionScheme(int16_t scheme, TFailure* failure) {
    regionsToUse = scheme;
    if (!readRegions(failure) || !readStates(failure))
        return 0;
    for (rec* r = recordList; r; r = r->next)
        r->region = regionOfState(r->state);
    return 1;
}
