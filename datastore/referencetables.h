// The reference tables that give business type, region and state numbers
// their names, read from small text files beside the database, and the
// lookups from a name back to its number.
#pragma once

#include "base/failure.h"

#include <cstdint>

inline constexpr int kMaxBusinessTypes = 20;
inline constexpr int kMaxRegions = 20;
inline constexpr int kNumStates = 51;

extern char businessTypes[kMaxBusinessTypes][50];
extern char businessTypesPlural[kMaxBusinessTypes][54];
extern int16_t numBusinessTypes;
extern char regions[kMaxRegions][20];
extern int16_t numRegions;
extern char states[kNumStates][20];
extern int16_t statesToRegions[kNumStates];
extern char abbr[kNumStates][3];
// Region scheme in force: 0 the product's own, 1 NACA's.
extern int16_t regionsToUse;

// Each reader returns 1, or 0 when its file cannot be opened or read; the
// failure then holds the message for the user ("Could not find business
// types file.\nAborting." and the like for a file that cannot be opened,
// "Could not read business types file <path>: <reason>.\nAborting." for a
// read error, which stops the reader), the step, the file and the system's
// reason. The program ends with that message; the readers never end it
// themselves.
int readBusinessTypes(TFailure* failure = nullptr);
int readRegions(TFailure* failure = nullptr);
int readStates(TFailure* failure = nullptr);

// The start-up order: the business types, scheme 0, its regions and states.
// Stops at the first failure.
int loadReferenceTables(TFailure* failure = nullptr);

// Writes the plural of a singular name into a buffer of 54 characters.
void pluralize(const char* singular, char* plural);

int16_t getBusinessTypeID(const char* name);
int16_t getBusinessTypeIDPlural(const char* name);
int16_t getRegionID(const char* name);
int16_t getStateID(const char* name);
int16_t getStateIDAbbr(const char* abbreviation);

// Empties every table and sets the scheme in force to 0 (start-up state).
void clearReferenceTables();

// The file names of each scheme.
const char* regionsFileName(int scheme);
const char* statesFileName(int scheme);
