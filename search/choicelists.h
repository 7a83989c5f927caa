// The values a list panel of the search wizard offers, drawn from the
// records still selected, and the delimiter code of a drop-down list's text.
// Each list comes back whole, in the order the records give it, so that the
// panel fills its list box in one bulk operation with one sort.
#pragma once

#include <string>
#include <vector>

// The plural names of every business type, index 0 up.
std::vector<std::string> businessTypeChoices();

// Each region in which a selected record's state lies, once. A record with
// no state, or whose state's region is outside the table, adds nothing.
std::vector<std::string> regionChoices();

// The full name of each state of the selected records, once.
std::vector<std::string> stateChoices();

// Each distinct city text of the selected records, once. Texts are compared
// exactly and with case: "Springfield" and "SPRINGFIELD" are two cities.
std::vector<std::string> cityChoices();

// The business name of every selected record, once per record: names that
// several records share appear as often as they do.
std::vector<std::string> nameChoices();

// The delimiter code a drop-down list's text stands for: 't' for "tab",
// 'n' for "newline", 's' for "space" and 'c' for anything else.
char delimiterCode(const char* text);
