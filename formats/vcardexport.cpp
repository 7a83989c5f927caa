// The vCard export of the selected records.
#include "formats/vcardexport.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/musictypes.h"

namespace {

// Builds the cards of the selected records as one string in memory and hands it to replaceFile in
// a single call. A field's text is converted from the Windows character set to UTF-8, then
// escaped, then folded into lines. The separators of compound values are added between escaping
// and folding, so that they stay bare while the same characters inside a field are escaped. The
// records come from the global chain at selectedRecordList, which must not change during the walk.
constexpr size_t kLineOctets = 75;

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Converting comes first: in UTF-8 no byte of a longer character can be mistaken for a comma,
// semicolon or backslash.
std::string text(const char* windows) {
    return escapeVCardText(windowsToUtf8(windows));
}

} // namespace

std::string escapeVCardText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // The backslash is escaped too, so that one in the data is not read as the start of an
        // escape. "Smith, Jones" becomes "Smith\, Jones".
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            // A CR LF pair is one line break.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The value is not escaped here; the caller must have done so, as a raw line break would end the
// content line early.
void appendVCardLine(std::string& out, std::string_view nameAndParameters, std::string_view value) {
    std::string line(nameAndParameters);
    line += ':';
    line += value;
    size_t at = 0;
    size_t room = kLineOctets;
    // The limit covers the name and the parameters but not the CR LF. A line of 200 octets is
    // split into 75, 74 and 51; one of exactly 75 is not folded.
    while (line.size() - at > room) {
        size_t cut = at + room;
        // cut is the first octet left for the next line. If it lies inside a character, the fold
        // moves back to that character's first octet; in valid UTF-8 that is three octets at most.
        while (cut > at && continuationByte(line[cut]))
            --cut;
        out.append(line, at, cut - at);
        out += "\r\n ";
        at = cut;
        // A continuation line starts with the blank, which counts.
        room = kLineOctets - 1;
    }
    out.append(line, at, std::string::npos);
    out += "\r\n";
}

namespace {

// The business type and music types of a record, as one list of values.
std::string categoriesOf(const rec* r) {
    std::string categories;
    if (r->businessType >= 0 && r->businessType < numBusinessTypes)
        categories = text(businessTypes[r->businessType]);
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        // Each set bit adds one name: a value of 5 gives those of bits 0 and 2.
        if (!(static_cast<uint32_t>(r->musicTypes) & (1u << bit)))
            continue;
        if (!categories.empty())
            categories += ',';
        categories += text(musicTypeName(bit));
    }
    return categories;
}

// type is the whole property name with its parameters. A record without a number gets no line.
void appendPhone(std::string& out, const char* type, const std::string& phone) {
    if (!phone.empty())
        appendVCardLine(out, type, text(phone.c_str()));
}

} // namespace

void appendVCard(std::string& out, const rec* r, int16_t includeFlags) {
    appendVCardLine(out, "BEGIN", "VCARD");
    appendVCardLine(out, "VERSION", "4.0");
    appendVCardLine(out, "KIND", "org");
    // One FN, the business: address books file a card under its last FN.
    appendVCardLine(out, "FN", text(r->name));
    appendVCardLine(out, "ORG", text(r->name));
    if ((includeFlags & kIncludeContact) && r->contact[0])
        appendVCardLine(out, "RELATED;TYPE=contact;VALUE=text", text(r->contact));
    if (includeFlags & kIncludeAddress) {
        // A state outside the table leaves the region empty, but its semicolon is still written,
        // so the postal code keeps its position.
        const char* state = r->state >= 0 && r->state < kNumStates ? abbr[r->state] : "";
        // Post office box; extended address; street; locality; region;
        // postal code; country.
        std::string adr;
        // Six parts, each followed by a semicolon, leave the seventh, the country, empty: ";Suite
        // 4;12 Main St;Springfield;IL;62701;".
        for (const char* part : {"", r->address2, r->address1, r->city, state, r->zip}) {
            adr += text(part);
            adr += ';';
        }
        appendVCardLine(out, "ADR;TYPE=work", adr);
    }
    if (includeFlags & kIncludePhone) {
        appendPhone(out, "TEL;VALUE=text;TYPE=work,voice",
                    phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber));
    }
    if (includeFlags & kIncludeFax) {
        appendPhone(out, "TEL;VALUE=text;TYPE=work,fax",
                    phoneText(r->faxArea, r->faxPrefix, r->faxNumber));
    }
    // The categories do not depend on the include flags.
    const std::string categories = categoriesOf(r);
    if (!categories.empty())
        appendVCardLine(out, "CATEGORIES", categories);
    appendVCardLine(out, "END", "VCARD");
}

std::string buildVCardText(int16_t includeFlags, int32_t* count) {
    std::string out;
    int32_t cards = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        appendVCard(out, r, includeFlags);
        ++cards;
    }
    if (count)
        *count = cards;
    return out;
}

// An empty selection is no failure: empty text is written and 0 returned, so callers must test for
// a negative result.
int32_t writeVCardFile(const std::string& path, int16_t includeFlags, TFailure* failure) {
    int32_t count = 0;
    const std::string cards = buildVCardText(includeFlags, &count);
    if (!replaceFile(path, cards, failure))
        return -1;
    return count;
}
