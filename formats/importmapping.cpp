// The columns of a CSV file mapped to record fields.
#include "formats/importmapping.h"

#include <algorithm>
#include <cstddef>

namespace {

// Count stands last in TImportField, so it gives the number of fields with None at 0. It sizes the
// name table and the taken flags, so a new field must go before it.
constexpr size_t kFieldCount = static_cast<size_t>(TImportField::Count);

// Indexed by the value of a TImportField, so the names must keep the order of the enumerators.
// With too few names the last places would be null, and importFieldFromName folds every name from
// index 1 on.
const char* const kFieldNames[kFieldCount] = {"none",
                                              "business type",
                                              "name",
                                              "address 1",
                                              "address 2",
                                              "city",
                                              "state",
                                              "ZIP",
                                              "phone",
                                              "phone area code",
                                              "phone exchange",
                                              "phone line number",
                                              "fax",
                                              "fax area code",
                                              "fax exchange",
                                              "fax line number",
                                              "contact",
                                              "music types"};

// Several spellings may lead to one field. The table is searched from the top, so of two equal
// texts the first would decide.
struct TSpelling {
    const char* text;
    TImportField field;
};

// Header spellings, in the folded form of foldedName.
const TSpelling kSpellings[] = {
    {"none", TImportField::None},
    {"ignore", TImportField::None},
    {"skip", TImportField::None},
    {"businesstype", TImportField::BusinessType},
    {"type", TImportField::BusinessType},
    {"category", TImportField::BusinessType},
    {"businesscategory", TImportField::BusinessType},
    {"name", TImportField::Name},
    {"businessname", TImportField::Name},
    {"company", TImportField::Name},
    {"companyname", TImportField::Name},
    {"organization", TImportField::Name},
    {"organisation", TImportField::Name},
    {"org", TImportField::Name},
    {"business", TImportField::Name},
    {"venue", TImportField::Name},
    {"organization1name", TImportField::Name},
    {"address1", TImportField::Address1},
    {"address", TImportField::Address1},
    {"addressline1", TImportField::Address1},
    {"street", TImportField::Address1},
    {"streetaddress", TImportField::Address1},
    {"businessstreet", TImportField::Address1},
    {"address1street", TImportField::Address1},
    {"address2", TImportField::Address2},
    {"addressline2", TImportField::Address2},
    {"street2", TImportField::Address2},
    {"suite", TImportField::Address2},
    {"businessstreet2", TImportField::Address2},
    {"address1extendedaddress", TImportField::Address2},
    {"city", TImportField::City},
    {"town", TImportField::City},
    {"locality", TImportField::City},
    {"businesscity", TImportField::City},
    {"address1city", TImportField::City},
    {"state", TImportField::State},
    {"st", TImportField::State},
    {"stateabbreviation", TImportField::State},
    {"province", TImportField::State},
    {"businessstate", TImportField::State},
    {"address1region", TImportField::State},
    {"zip", TImportField::Zip},
    {"zipcode", TImportField::Zip},
    {"postalcode", TImportField::Zip},
    {"postcode", TImportField::Zip},
    {"postal", TImportField::Zip},
    {"businesspostalcode", TImportField::Zip},
    {"address1postalcode", TImportField::Zip},
    {"phone", TImportField::Phone},
    {"phonenumber", TImportField::Phone},
    {"telephone", TImportField::Phone},
    {"telephonenumber", TImportField::Phone},
    {"tel", TImportField::Phone},
    {"workphone", TImportField::Phone},
    {"businessphone", TImportField::Phone},
    {"phone1value", TImportField::Phone},
    {"phoneareacode", TImportField::PhoneArea},
    {"areacode", TImportField::PhoneArea},
    {"phoneexchange", TImportField::PhonePrefix},
    {"phoneprefix", TImportField::PhonePrefix},
    {"exchange", TImportField::PhonePrefix},
    {"phonelinenumber", TImportField::PhoneNumber},
    {"linenumber", TImportField::PhoneNumber},
    {"fax", TImportField::Fax},
    {"faxnumber", TImportField::Fax},
    {"telefax", TImportField::Fax},
    {"businessfax", TImportField::Fax},
    {"faxareacode", TImportField::FaxArea},
    {"faxexchange", TImportField::FaxPrefix},
    {"faxprefix", TImportField::FaxPrefix},
    {"faxlinenumber", TImportField::FaxNumber},
    {"contact", TImportField::Contact},
    {"contactperson", TImportField::Contact},
    {"contactname", TImportField::Contact},
    {"person", TImportField::Contact},
    {"attention", TImportField::Contact},
    {"musictypes", TImportField::MusicTypes},
    {"musictype", TImportField::MusicTypes},
    {"music", TImportField::MusicTypes},
    {"genres", TImportField::MusicTypes},
    {"genre", TImportField::MusicTypes},
};

// "Zip_Code" and "ZIP CODE" both become "zipcode". A name made up of blanks and marks becomes the
// empty string, which no spelling equals.
std::string foldedName(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '\t')
            continue;
        // Only A to Z change, whatever the locale: 'A' is 0x41 and becomes 0x61. The bytes of
        // UTF-8 letters pass through as they are.
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    }
    return folded;
}

} // namespace

// Count, or a value beyond it, also gives "none". The text is a constant, so the caller does not
// free it.
const char* importFieldName(TImportField field) {
    const size_t i = static_cast<size_t>(field);
    return i < kFieldCount ? kFieldNames[i] : "none";
}

// Looks through the spellings first, then the field names. When known is given, every path sets
// it, so the caller need not clear it first.
TImportField importFieldFromName(std::string_view name, bool* known) {
    const std::string folded = foldedName(name);
    for (const TSpelling& s : kSpellings) {
        if (folded == s.text) {
            if (known)
                *known = true;
            return s.field;
        }
    }
    // Catches a field name that the spellings lack, so that what importFieldName returns can be
    // read back. It starts at 1 because "none" is among the spellings.
    for (size_t i = 1; i < kFieldCount; ++i) {
        if (folded == foldedName(kFieldNames[i])) {
            if (known)
                *known = true;
            return static_cast<TImportField>(i);
        }
    }
    if (known)
        *known = false;
    return TImportField::None;
}

namespace {

// The column a user's choice names: its header exactly, its header as
// spelt loosely, or its number from 1; header.size() when none.
size_t columnOf(const std::vector<std::string>& header, const std::string& column) {
    // The exact header goes first, so that columns which differ only in case can be told apart:
    // with "Phone" and "phone" in the file, the choice "phone" takes the second. The loose search
    // would stop at the first.
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == column)
            return i;
    }
    for (size_t i = 0; i < header.size(); ++i) {
        if (foldedName(header[i]) == foldedName(column))
            return i;
    }
    // A number is tried last, so a column whose header is "2" is found by its header before the
    // second column is found by its place.
    if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos) {
        // Nine digits fit an unsigned long of 32 bits, so stoul does not throw on a very long
        // number.
        const unsigned long number = std::stoul(column.substr(0, 9));
        // The user counts from 1: "3" gives index 2. "0" and a number past the last column give
        // header.size(), which the caller takes as not found.
        if (number >= 1 && number <= header.size())
            return number - 1;
    }
    return header.size();
}

// Each column's field as its header names it; a field that a header names
// twice fills from its first column. Contact exports name the company in a
// column of its own and the person in "Name": beside a company or
// organization column, "Name" is the contact.
void mapHeader(const std::vector<std::string>& header, TImportMapping& mapping) {
    // Both vectors get one entry per column, and fieldTwice and mapColumns index them with the
    // same number.
    mapping.columns = header;
    mapping.fields.assign(header.size(), TImportField::None);
    std::vector<TImportField> named(header.size());
    // Needs a pass of its own, since the company column may stand to the right of "Name".
    bool company = false;
    for (size_t c = 0; c < header.size(); ++c) {
        named[c] = importFieldFromName(header[c]);
        // For "Name,Company,Phone" the second column sets company, as it folds to "company" and
        // not "name". The next loop then makes column 0 the contact and column 1 the name.
        company = company || (named[c] == TImportField::Name && foldedName(header[c]) != "name");
    }
    bool taken[kFieldCount] = {};
    for (size_t c = 0; c < header.size(); ++c) {
        TImportField f = named[c];
        if (company && f == TImportField::Name && foldedName(header[c]) == "name")
            f = TImportField::Contact;
        // A later column of a taken field stays None, and columnsLeftOut then names it. In
        // "Name,Contact,Company" the first column takes the contact, so the second is left out.
        if (f != TImportField::None && !taken[static_cast<size_t>(f)]) {
            mapping.fields[c] = f;
            taken[static_cast<size_t>(f)] = true;
        }
    }
}

// The first field that two columns fill, as a reason; empty when none.
std::string fieldTwice(const TImportMapping& mapping) {
    // The header alone gives no field twice, because mapHeader keeps count of those taken. A clash
    // comes from two choices of the user, such as two columns both mapped to "city".
    const std::vector<std::string>& header = mapping.columns;
    for (size_t i = 0; i < header.size(); ++i) {
        if (mapping.fields[i] == TImportField::None)
            continue;
        for (size_t j = i + 1; j < header.size(); ++j) {
            if (mapping.fields[i] == mapping.fields[j]) {
                return std::string("the field \"") + importFieldName(mapping.fields[i]) +
                       "\" is given two columns, \"" + header[i] + "\" and \"" + header[j] + "\"";
            }
        }
    }
    return "";
}

} // namespace

// The header is mapped first, the choices are laid over it in their order, and the result is
// checked last. On failure mapping may hold a half-made result, so use it only after a return of
// 1.
int mapColumns(const std::vector<std::string>& header, const std::vector<TColumnChoice>& choices,
               TImportMapping& mapping, std::string* error) {
    auto failWith = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return 0;
    };
    mapHeader(header, mapping);
    std::vector<bool> chosen(header.size(), false);
    for (const auto& [column, fieldName] : choices) {
        const size_t c = columnOf(header, column);
        if (c == header.size())
            return failWith("the file has no column \"" + column + "\"");
        // None is the answer both for "ignore" and for a misspelt field; known lets the first
        // through and refuses the second.
        bool known = false;
        const TImportField f = importFieldFromName(fieldName, &known);
        if (!known)
            return failWith("no field is called \"" + fieldName + "\"");
        // The user's choice takes the field from a column that the header
        // gave it.
        for (size_t i = 0; i < header.size(); ++i) {
            // With the header "Phone,Cell" and Cell mapped to "phone", column 0 is emptied and
            // column 1 takes the field. A column the user chose keeps its field, so that
            // fieldTwice reports the clash instead of one choice silently undoing another.
            if (f != TImportField::None && mapping.fields[i] == f && !chosen[i])
                mapping.fields[i] = TImportField::None;
        }
        mapping.fields[c] = f;
        chosen[c] = true;
    }
    if (std::string twice = fieldTwice(mapping); !twice.empty())
        return failWith(twice);
    // Tested after the choices, since one of them may have given the name column another field or
    // "none".
    if (std::find(mapping.fields.begin(), mapping.fields.end(), TImportField::Name) ==
        mapping.fields.end()) {
        return failWith("no column holds the business name");
    }
    return 1;
}

std::string columnsLeftOut(const TImportMapping& mapping) {
    std::string names;
    size_t count = 0;
    for (size_t c = 0; c < mapping.columns.size(); ++c) {
        // A column beyond the end of fields counts as left out.
        if (c < mapping.fields.size() && mapping.fields[c] != TImportField::None)
            continue;
        // Tests the count before raising it, so the first name gets no comma in front.
        if (count++)
            names += ", ";
        // The number counts from 1, as columnOf reads it, so the user can type it as a choice for
        // a column without a header.
        names += mapping.columns[c].empty() ? "(column " + std::to_string(c + 1) + ")"
                                            : mapping.columns[c];
    }
    if (count == 0)
        return "";
    return std::to_string(count) + (count == 1 ? " column" : " columns") +
           " not imported: " + names;
}
