// The selected records as vCards (version 4.0, RFC 6350), one card per
// record, for address books: a card of KIND org with the business name as
// its only FN and as ORG, the contact person as RELATED (of TYPE contact,
// a text value), ADR, TEL of the work phone and fax, and the business and
// music types as CATEGORIES. Lines are folded at 75 octets, values
// escaped, text in UTF-8, CR LF line ends.
#pragma once

#include "base/failure.h"

#include <cstdint>
#include <string>
#include <string_view>

struct rec;

// Appends one content line, name (with its parameters) and value as
// given, folded so that no line holds more than 75 octets; a fold never
// splits a UTF-8 character.
void appendVCardLine(std::string& out, std::string_view nameAndParameters, std::string_view value);

// A text value escaped: backslash, comma, semicolon and line breaks.
std::string escapeVCardText(std::string_view utf8);

// Appends the card of one record, as buildVCardText writes it.
void appendVCard(std::string& out, const rec* r, int16_t includeFlags);

// The cards of selectedRecordList in chain order. The include flags choose
// the address, phone, fax and contact as the export's groups do; the name
// is always written, as every card needs one. count receives the number of
// cards.
std::string buildVCardText(int16_t includeFlags, int32_t* count = nullptr);

// Writes the cards to path atomically. Returns the number of cards, or -1
// with the failure.
int32_t writeVCardFile(const std::string& path, int16_t includeFlags, TFailure* failure = nullptr);
