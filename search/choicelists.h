// The values a list panel of the search wizard offers, drawn from the
// records still selected, and the delimiter code of a drop-down list's text.
// Each list comes back whole, one block of texts in the order the records
// give it, so that the panel fills its list box in one bulk operation with
// one sort and without copying the texts again.
#pragma once

#include "base/sortedstringlist.h"
#include "search/recordcounts.h"

// The plural names of every business type, index 0 up.
TStringBlock businessTypeChoices();

// Each region in which a selected record's state lies, once. A record with
// no state, or whose state's region is outside the table, adds nothing.
TStringBlock regionChoices();

// The full name of each state of the selected records, once.
TStringBlock stateChoices();

// Each distinct city text of the selected records, once. Texts are compared
// exactly and with case: "Springfield" and "SPRINGFIELD" are two cities.
TStringBlock cityChoices();
// The same from the counts of the cities of the selected records.
TStringBlock cityChoices(const TTextCounts& cities);

// The business name of every selected record, once per record: names that
// several records share appear as often as they do.
TStringBlock nameChoices();

// The delimiter code a drop-down list's text stands for: 't' for "tab",
// 'n' for "newline", 's' for "space" and 'c' for anything else.
char delimiterCode(const char* text);
