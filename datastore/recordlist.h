// The name order of recordList and the list's changes of many records at
// once: the collation of business names, whether records stand in name
// order, a stable sort by name, the merge of new records into a list in
// name order, and the removal of records. Work on many records is shared
// out over the number of threads the caller gives (1: the calling thread
// alone); the outcome is the same with any number.
#pragma once

#include "datastore/record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The collation of business names: characters are signed bytes, small
// letters fold to capitals, and other characters sort before digits and
// digits before letters. Returns -1, 0 or 1.
int16_t stringCompare(const char* a, const char* b);

// The rank of each byte in that collation (256 of them): a letter and its
// small form share one, and 0 is the end of a text. Two texts that first
// differ where their ranks differ compare as those ranks do.
const uint16_t* collationRanks();

// Whether the records, given in list order, stand in name order, checked in
// pieces on several threads.
bool recordsInNameOrder(const std::vector<rec*>& records, size_t threads);

// A stable sort by name: stretches sorted on several threads, then merged
// in pairs (a merge takes the earlier stretch's record first of equals).
void sortRecordsByName(std::vector<rec*>& records, size_t threads);

// Links the new records (in file order) into recordList, whose records are
// given in list order and stand in name order, where insertRecordInNameOrder
// would put them one after another: each before the first record that does
// not sort before it. That is one merge.
void mergeRecordsInNameOrder(const std::vector<rec*>& added, const std::vector<rec*>& records,
                             size_t threads);

// Unlinks the records from recordList and releases them.
void removeRecords(const std::vector<rec*>& removed);
