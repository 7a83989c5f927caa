// The current search and the six filters that narrow selectedRecordList
// in place. The filters return the number of records left; counts are
// 32-bit so that a database of more than 32,767 records counts right.
#pragma once

#include "datastore/referencetables.h"

#include <cstdint>

// One chosen city or business name.
struct n {
    char value[50];
    n* next;
};

// Stage flags of searchFlags.
enum : int16_t {
    kStageTypes = 0x01,
    kStageMusic = 0x02,
    kStageRegion = 0x04,
    kStageState = 0x08,
    kStageCity = 0x10,
    kStageName = 0x20,
};

struct TSearchParameters {
    int16_t searchFlags;
    int16_t includeFlags;
    char delimiters[4];
    int32_t musicTypes;
    int16_t typeSelected[kMaxBusinessTypes];
    int16_t regionSelected[kMaxRegions];
    int16_t stateSelected[kNumStates];
    n* cityList;
    n* nameList;
};

extern TSearchParameters searchParameters;

int32_t filterByType(const int16_t* typeTable);
int32_t filterByMusicType(int32_t musicTypes);
int32_t filterByRegion(const int16_t* regionTable);
int32_t filterByState(const int16_t* stateTable);
int32_t filterByCity(const n* list);
int32_t filterByName(const n* list);

// Releases every node of a list; the caller empties the field that held it.
void freeNameList(n* list);

// Appends a node with the value (cut to 49 characters) after tail, or as
// the head when *head is none; returns the new node.
n* appendNode(n** head, n* tail, const char* value);

// Rebuilds selectedRecordList from every record through the filters that
// the flags name (at most one location filter: name, city, state, region).
void applySearchParameters(int16_t flags);

// Resets the selection tables, both lists and the music types; the stage
// flags, include flags and delimiters keep their values.
void initializeSearchParameters();

// Number of records in selectedRecordList.
int32_t countSelectedRecords();
