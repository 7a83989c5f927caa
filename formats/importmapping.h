// The columns of a CSV file mapped to record fields: from the header (the
// names the file formats give the fields, and their common spellings) or
// as the user maps them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TImportField {
    None,
    BusinessType,
    Name,
    Address1,
    Address2,
    City,
    State,
    Zip,
    Phone, // the whole phone text, split by the import
    PhoneArea,
    PhonePrefix,
    PhoneNumber,
    Fax, // the whole fax text
    FaxArea,
    FaxPrefix,
    FaxNumber,
    Contact,
    MusicTypes, // names separated by semicolons
    Count
};

// The field's name as the file formats give it ("address 1", "ZIP",
// "phone area code", ...); "none" for None.
const char* importFieldName(TImportField field);

// The field a column header or a user's field name stands for: the names
// above and common spellings ("Company", "Organization", "Zip", "Postal
// Code", "Telephone", ...), without regard to case, blanks, "-", "_" and
// ".". None for "none", "ignore" and every name it does not know; known
// tells them apart.
TImportField importFieldFromName(std::string_view name, bool* known = nullptr);

// Which field each column of the file fills.
struct TImportMapping {
    std::vector<std::string> columns;
    std::vector<TImportField> fields;
};

// The columns that fill no field, as the summary of an import names them:
// "2 columns not imported: Business Street, E-mail Address" ("1 column
// ..."); a column without a header by its number, "(column 3)". Empty
// when every column fills a field.
std::string columnsLeftOut(const TImportMapping& mapping);

// A user's choice: the column (its header text, or its number from 1) and
// the field name it is mapped to.
using TColumnChoice = std::pair<std::string, std::string>;

// Maps the header, then applies the user's choices. Returns 1, or 0 with
// the reason (a column that the header does not hold, a field name that is
// unknown, no column for the name, a field given two columns).
int mapColumns(const std::vector<std::string>& header, const std::vector<TColumnChoice>& choices,
               TImportMapping& mapping, std::string* error);
