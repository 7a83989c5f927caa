// Likely duplicates among all records of recordList: records linked by the
// same phone (or one's fax the other's phone), the same name folded in the
// same city and state, a similar name in the same city and state, or the
// same first address line and ZIP code. A group is a connected set of such
// links, with every reason that links it.
//
// Nothing compares all pairs: records meet only in blocks of equal keys
// (the phone, the folded name with the place, the address with the ZIP
// code), and similar names are compared only within a city and state,
// among names that share their first two characters or their last two and
// are nearly as long, after a filter by how many of each character they
// hold.
#pragma once

#include "datastore/record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why records were grouped; a group holds the reasons of all its links.
enum TDuplicateReason : uint8_t {
    kSamePhone = 0x01,
    kSameName = 0x02,
    kSimilarName = 0x04,
    kSameAddress = 0x08,
};

struct TDuplicateGroup {
    std::vector<rec*> records; // in recordList order
    uint8_t reasons = 0;
};

// The reasons in words, strongest first, joined by "; " ("same phone; same
// name").
std::string duplicateReasonText(uint8_t reasons);

// A name as the finder compares it: letters in capitals (the accented
// letters of the Windows character set too), digits kept, every other
// character left out, "&" read as "and", a leading "The" or a trailing
// ", The" and a trailing "Inc", "LLC", "Ltd" or "Co" left out.
std::string foldBusinessName(const char* name);
// The words of the folded name, sorted and joined by blanks: names of the
// same words in another order give the same text.
std::string businessNameWords(const char* name);
// A first address line folded as a name is, without its special words.
std::string foldAddress(const char* address);
// The part of a ZIP code that is compared: its first five digits when it
// begins with five, else the whole code in capitals without blanks.
std::string zipKey(const char* zip);

// The edit distance of two texts, counting a swap of two neighbouring
// characters as one edit, when it is at most limit; limit + 1 otherwise.
int boundedEditDistance(std::string_view a, std::string_view b, int limit);

// Whether two folded names count as similar: one edit apart (two for names
// of at least eight characters), with the same digits in the same order.
bool similarFoldedNames(std::string_view a, std::string_view b);

// Every group of likely duplicates in recordList, the strongest first
// (same phone or same name before same address, before similar name
// alone), then by the name of the group's first record.
std::vector<TDuplicateGroup> findDuplicateGroups();
