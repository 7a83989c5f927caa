// The CSV and vCard files of the selected records: RFC 4180 quoting, the
// columns of the included groups, and cards read back by a strict reader.
#include "formats/csvexport.h"

#include "datastore/record.h"
#include "formats/vcardexport.h"
#include "search/clipboardexport.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct TFieldCase {
    const char* name;
    const char* field;
    const char* written;
};

// Two records: every field set, with characters that need quoting and one
// beyond ASCII; and one with nothing but a name, type and music type.
void writeTwoRecords(const TDataDir& dir) {
    // The file holds one byte per character, so E9 here must come out as C3 A9 in the exports. The
    // fax has no area code. Music types are a sum of bits: 65538 is 65536 + 2, where 2 is
    // Alternative Rock and 65536 is exported as "Unknown". The second record has state -1, none.
    dir.writeDatabase({
        "1*Caf\xE9 \"Blue\", Inc.*12 Main St*Suite 2*Springfield*50*01234*615*555*0123*"
        "*555*0199*Ann \\ Lee; Desk*65538*",
        "3*Plain****-1*********1*",
    });
    dir.load();
}

// A strict reader of vCard text: every physical line at most 75 octets
// and ended by CR LF, folds unfolded, each line NAME[;PARAMS]:VALUE.
struct TCardLine {
    std::string name;
    std::string value;
};

// The logical lines of the text, folds undone.
std::vector<std::string> unfolded(const std::string& text, std::string& error) {
    std::vector<std::string> logical;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            error = "a line without CR LF";
            // Where the last line ends is unknown without CR LF, so nothing is returned and the
            // caller finds no cards.
            return {};
        }
        const std::string line = text.substr(at, end - at);
        // The length is counted in octets and without the CR LF. A continuation line's leading
        // blank does count.
        if (line.size() > 75)
            error = "a line of " + std::to_string(line.size()) + " octets";
        if (line.empty() || line[0] != ' ') {
            logical.push_back(line);
        } else if (logical.empty()) {
            error = "a fold before the first line";
        } else {
            // Just the one blank that marks the fold is removed. A second blank belongs to the
            // value.
            logical.back() += line.substr(1);
        }
        at = end + 2;
    }
    return logical;
}

// Collects the lines between BEGIN and END of each card. Reading goes on after an error, so the
// cards may be incomplete whenever error is set.
std::vector<std::vector<TCardLine>> readCards(const std::string& text, std::string& error) {
    const std::vector<std::string> logical = unfolded(text, error);
    std::vector<std::vector<TCardLine>> cards;
    bool inCard = false;
    for (const std::string& line : logical) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "no colon in " + line;
            continue;
        }
        // The name keeps its parameters, as in "ADR;TYPE=work", and the value may hold further
        // colons, since the split is at the first.
        TCardLine l{line.substr(0, colon), line.substr(colon + 1)};
        if (l.name == "BEGIN") {
            if (inCard || l.value != "VCARD")
                error = "BEGIN inside a card";
            // Adding the card here, before inCard is set, is what makes cards.back() valid for the
            // lines that follow.
            cards.emplace_back();
            inCard = true;
            continue;
        }
        if (!inCard) {
            error = "a line outside a card";
            continue;
        }
        if (l.name == "END") {
            inCard = false;
            continue;
        }
        // An empty card means this is the first line after BEGIN, the only place where VERSION is
        // accepted as the opening line.
        if (cards.back().empty() && (l.name != "VERSION" || l.value != "4.0"))
            error = "VERSION:4.0 does not follow BEGIN";
        cards.back().push_back(l);
    }
    if (inCard)
        error = "a card without END";
    return cards;
}

// Splits a value at separators that are not escaped and unescapes each part.
std::vector<std::string> components(const std::string& value, char separator) {
    // Starting with one part gives an empty value one empty component, and n separators always
    // give n + 1 parts.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The character after a backslash is taken with it, so it cannot act as a separator:
        // "a\;b;c" split at ';' gives "a;b" and "c". A backslash at the very end has nothing to
        // escape and is kept as it is.
        if (c == '\\' && i + 1 < value.size()) {
            const char e = value[++i];
            parts.back() += (e == 'n' || e == 'N') ? '\n' : e;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            // A bare comma or semicolon that is not the separator means the writer forgot to
            // escape it. With '\0' as separator, both must be escaped everywhere.
            EXPECT_TRUE(c != ',' && c != ';') << "an unescaped " << c << " in " << value;
            parts.back() += c;
        }
    }
    return parts;
}

// The name must match with all its parameters in the same order. A missing property gives an empty
// list, on which the tests' at(0) throws and fails the test.
std::vector<std::string> valuesOf(const std::vector<TCardLine>& card, const std::string& name) {
    std::vector<std::string> values;
    for (const TCardLine& l : card) {
        if (l.name == name)
            values.push_back(l.value);
    }
    return values;
}

} // namespace

// Quotes inside a field are doubled and the whole is enclosed, so a lone quote becomes four. The
// trailing blank is expected in quotes too, though it holds no comma, quote or line break.
TEST(CsvExport, FieldsAreQuotedAsRfc4180Says) {
    const TFieldCase cases[] = {
        {"plain", "Club Blue", "Club Blue"},
        {"empty field", "", ""},
        {"comma", "Smith, Jones", "\"Smith, Jones\""},
        {"quote", "The \"Blue\" Room", "\"The \"\"Blue\"\" Room\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"CR LF", "a\r\nb", "\"a\r\nb\""},
        {"leading zeros stay text", "01234", "01234"},
        {"blank at the end", "Suite 2 ", "\"Suite 2 \""},
        {"UTF-8 unchanged", "Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const TFieldCase& c : cases) {
        // appendCsvField adds to the string it is given, so each case needs a fresh one.
        std::string out;
        appendCsvField(out, c.field);
        EXPECT_EQ(out, c.written) << c.name;
    }
}

TEST(CsvExport, OneColumnPerFieldOfTheIncludedGroups) {
    TDataDir dir;
    writeTwoRecords(dir);
    int32_t count = 0;
    // Passing true adds the last two columns, business type and music types. Empty fields keep
    // their commas: the row for "Plain" has ten, for eleven columns. The fax without an area code
    // is written without brackets.
    EXPECT_EQ(
        buildCsvText(kIncludeName | kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact,
                     true, &count),
        "name,address 1,address 2,city,state,ZIP,phone,fax,contact,business type,"
        "music types\r\n"
        "\"Caf\xC3\xA9 \"\"Blue\"\", Inc.\",12 Main St,Suite 2,Springfield,WY,01234,"
        "(615) 555-0123,555-0199,Ann \\ Lee; Desk,Club,Alternative Rock; Unknown\r\n"
        "Plain,,,,,,,,,Radio Station,Pop/Top 40\r\n");
    EXPECT_EQ(count, 2);
    // The second record has neither phone nor contact, yet its row is still written, as a single
    // comma between two empty columns.
    EXPECT_EQ(buildCsvText(kIncludePhone | kIncludeContact),
              "phone,contact\r\n(615) 555-0123,Ann \\ Lee; Desk\r\n,\r\n");
    // Nothing included: no columns and no rows.
    EXPECT_EQ(buildCsvText(0, false, &count), "");
    // The count must be set to 0 and not left at the 2 of the first call.
    EXPECT_EQ(count, 0);
}

TEST(CsvExport, FileIsWrittenWholeOrNotAtAll) {
    TDataDir dir;
    writeTwoRecords(dir);
    TFailure failure;
    // The result is the number of records, without the header line.
    EXPECT_EQ(writeCsvFile(dir.file("out.csv"), kIncludeName, false, &failure), 2);
    EXPECT_EQ(dir.read("out.csv"), "name\r\n\"Caf\xC3\xA9 \"\"Blue\"\", Inc.\"\r\nPlain\r\n");
    // -1 tells a failure apart from a file with 0 records, and the failure object then has to
    // describe the cause.
    EXPECT_EQ(writeCsvFile(dir.file("no/such/folder/out.csv"), kIncludeName, false, &failure), -1);
    EXPECT_FALSE(failure.describe().empty());
}

TEST(VCardExport, CardsReadBackByAStrictReader) {
    TDataDir dir;
    writeTwoRecords(dir);
    int32_t count = 0;
    const std::string text = buildVCardText(0x1F, &count);
    EXPECT_EQ(count, 2);
    std::string error;
    const auto cards = readCards(text, error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(cards.size(), 2u);

    const auto& first = cards[0];
    EXPECT_EQ(valuesOf(first, "KIND"), std::vector<std::string>{"org"});
    // One FN, the business: address books file the card under it.
    const auto names = valuesOf(first, "FN");
    ASSERT_EQ(names.size(), 1u);
    // FN is one text and not a list, so with '\0' nothing is split and the comma in the name must
    // arrive escaped.
    EXPECT_EQ(components(names[0], '\0'), std::vector<std::string>{"Caf\xC3\xA9 \"Blue\", Inc."});
    const auto contacts = valuesOf(first, "RELATED;TYPE=contact;VALUE=text");
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(components(contacts[0], '\0'), std::vector<std::string>{"Ann \\ Lee; Desk"});
    // ORG is divided at semicolons. One part shows that the name was not broken up.
    EXPECT_EQ(components(valuesOf(first, "ORG").at(0), ';'),
              std::vector<std::string>{"Caf\xC3\xA9 \"Blue\", Inc."});
    // ADR has seven fixed places: post office box, extended address, street, city, region, postal
    // code, country. The second address line therefore comes before the first, and the outer two
    // stay empty.
    EXPECT_EQ(
        components(valuesOf(first, "ADR;TYPE=work").at(0), ';'),
        (std::vector<std::string>{"", "Suite 2", "12 Main St", "Springfield", "WY", "01234", ""}));
    EXPECT_EQ(valuesOf(first, "TEL;VALUE=text;TYPE=work,voice"),
              std::vector<std::string>{"(615) 555-0123"});
    EXPECT_EQ(valuesOf(first, "TEL;VALUE=text;TYPE=work,fax"),
              std::vector<std::string>{"555-0199"});
    // The type and each music type are separate categories, divided by bare commas.
    EXPECT_EQ(components(valuesOf(first, "CATEGORIES").at(0), ','),
              (std::vector<std::string>{"Club", "Alternative Rock", "Unknown"}));

    // No contact, phone or fax: no RELATED and no TEL.
    const auto& second = cards[1];
    EXPECT_EQ(valuesOf(second, "FN").size(), 1u);
    EXPECT_TRUE(valuesOf(second, "RELATED;TYPE=contact;VALUE=text").empty());
    EXPECT_TRUE(valuesOf(second, "TEL;VALUE=text;TYPE=work,voice").empty());
    EXPECT_EQ(components(valuesOf(second, "CATEGORIES").at(0), ','),
              (std::vector<std::string>{"Radio Station", "Pop/Top 40"}));
}

TEST(VCardExport, LongLinesFoldAt75OctetsWithoutSplittingACharacter) {
    // 40 two-octet characters: 80 octets of value after "FN:".
    std::string value;
    for (int i = 0; i < 40; ++i)
        value += "\xC3\xA9";
    std::string out;
    // "FN:" and the value make 83 octets, more than the 75 a line may have, so at least one fold
    // is needed.
    appendVCardLine(out, "FN", value);
    std::string error;
    // The reader checks the octets of every line and unfolds them.
    std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\n" + out + "END:VCARD\r\n";
    // The folded line is wrapped in a small card because the reader reports lines outside a card
    // and wants VERSION first.
    const auto cards = readCards(card, error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(valuesOf(cards[0], "FN"), std::vector<std::string>{value});
    // at + 3 is the octet after CR, LF and the blank of a fold. Octets inside a UTF-8 character
    // have the top bits 10, so masking with C0 gives 80 for them. C3, which begins a character,
    // gives C0.
    for (size_t at = 0; (at = out.find("\r\n ", at)) != std::string::npos; at += 3)
        EXPECT_NE(static_cast<unsigned char>(out[at + 3]) & 0xC0, 0x80u) << "split at " << at;
    // CR LF becomes a single \n escape and not two.
    EXPECT_EQ(escapeVCardText("a,b;c\\d\r\ne"), "a\\,b\\;c\\\\d\\ne");
}
