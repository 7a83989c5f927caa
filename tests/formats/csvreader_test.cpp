// Reading CSV text as RFC 4180 gives it, within its limits; the columns
// mapped from a header and the user's choices; phone texts split.
#include "formats/csvimport.h"
#include "formats/csvreader.h"
#include "formats/importmapping.h"
#include "formats/importrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The vectors rows, lines and errors run in parallel: entry k of each belongs to row k. A line is
// the one on which the row begins, counted from 1 over the breaks in the text, so it runs ahead of
// the row's index once a quoted break or an empty line has gone by.
struct TReadCase {
    const char* name;
    std::string text;
    Rows rows;
    std::vector<long> lines;
    std::vector<std::string> errors; // per row, "" when none
};

} // namespace

TEST(CsvReader, ReadsRowsAsRfc4180Says) {
    // Five bytes over the limit, so that the cut shows: the field must keep its first
    // kMaxFieldBytes and the comma after it must still end it. The expected message spells the
    // limit out as 4096, so a change of the constant needs that text changed as well.
    const std::string longField(TCsvReader::kMaxFieldBytes + 5, 'x');
    const TReadCase cases[] = {
        {"CR LF and a last row without a line break",
         "a,b\r\nc,d",
         {{"a", "b"}, {"c", "d"}},
         {1, 2},
         {"", ""}},
        {"LF alone", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}, {"", ""}},
        {"empty fields", ",\r\n,,x\r\n", {{"", ""}, {"", "", "x"}}, {1, 2}, {"", ""}},
        {"comma and quotes in quotes",
         "\"a,b\",\"say \"\"hi\"\"\"\r\n",
         {{"a,b", "say \"hi\""}},
         {1},
         {""}},
        {"line break inside quotes counts its line",
         "\"one\r\ntwo\",x\r\nnext\r\n",
         {{"one\r\ntwo", "x"}, {"next"}},
         {1, 3},
         {"", ""}},
        {"empty lines are skipped", "a\r\n\r\n\r\nb\r\n", {{"a"}, {"b"}}, {1, 4}, {"", ""}},
        {"byte order mark", "\xEF\xBB\xBFname\r\n", {{"name"}}, {1}, {""}},
        {"quote never closed",
         "\"open,x\r\ny",
         {{"open,x\r\ny"}},
         {1},
         {"a quoted field does not end"}},
        {"text after the closing quote",
         "\"a\"b,c\r\nd\r\n",
         {{"ab", "c"}, {"d"}},
         {1, 2},
         {"characters after the closing quote of a field", ""}},
        {"separators at every place of a word",
         "abcdefghij,klmnopqrstuvwxyz0\r\n0123456,8,\n\"quoted\r\nacross\",abcdefgh\rnext",
         {{"abcdefghij", "klmnopqrstuvwxyz0"},
          {"0123456", "8", ""},
          {"quoted\r\nacross", "abcdefgh"},
          {"next"}},
         {1, 2, 3, 5},
         {"", "", "", ""}},
        {"a field over the limit is cut and the row marked",
         longField + ",y\r\nz\r\n",
         {{longField.substr(0, TCsvReader::kMaxFieldBytes), "y"}, {"z"}},
         {1, 2},
         {"a field is longer than 4096 bytes", ""}},
    };
    for (const TReadCase& c : cases) {
        TCsvReader reader(c.text.data(), c.text.size());
        Rows rows;
        std::vector<long> lines;
        std::vector<std::string> errors;
        // One row object serves for all calls, so next() has to replace what the row before left
        // in it. After the text behind a closing quote, the row "d" must come with an empty error
        // again.
        for (TCsvRow row; reader.next(row);) {
            rows.push_back(row.fields);
            lines.push_back(row.line);
            errors.push_back(row.error);
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(errors, c.errors) << c.name;

        // Passing over the rows finds where each begins; a reader over the
        // text between two of those places reads the row between them.
        TCsvReader pass(c.text.data(), c.text.size());
        // One place is noted before the first skip and one after each, so two rows make three
        // places and row k lies between places k - 1 and k. The line is kept with the offset
        // because a reader of a part cannot count the breaks before it.
        std::vector<std::pair<size_t, long>> starts{{pass.offset(), pass.line()}};
        while (pass.skip())
            starts.emplace_back(pass.offset(), pass.line());
        // This must stop the test on a mismatch, since the loop below indexes the expected rows,
        // lines and errors by k - 1.
        ASSERT_EQ(starts.size(), c.rows.size() + 1) << c.name;
        for (size_t k = 1; k < starts.size(); ++k) {
            const auto& [from, line] = starts[k - 1];
            TCsvReader part(c.text.data() + from, starts[k].first - from, line);
            TCsvRow row;
            ASSERT_TRUE(part.next(row)) << c.name << " row " << k;
            EXPECT_EQ(row.fields, c.rows[k - 1]) << c.name << " row " << k;
            EXPECT_EQ(row.line, c.lines[k - 1]) << c.name << " row " << k;
            EXPECT_EQ(row.error, c.errors[k - 1]) << c.name << " row " << k;
            // A part yields one row and no more. The empty lines between "a" and "b" fall into one
            // of the two parts and must not come out as a row there.
            EXPECT_FALSE(part.next(row)) << c.name << " row " << k;
        }
    }
}

TEST(CsvReader, ARowHasAtMostTheLimitOfFields) {
    // With a limit of 256 these are 266 commas, which would make 267 empty fields.
    std::string text(TCsvReader::kMaxFields + 10, ',');
    text += "\r\nnext";
    TCsvReader reader(text.data(), text.size());
    TCsvRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.fields.size(), TCsvReader::kMaxFields);
    EXPECT_EQ(row.error, "a row has more than 256 fields");
    // The surplus fields must be consumed up to the line break. If the reader stopped at the
    // limit, the rest of the commas would come out here in place of "next".
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.fields, std::vector<std::string>{"next"});
    EXPECT_FALSE(reader.next(row));
}

TEST(CsvImportMapping, HeaderSpellingsAndTheUsersChoices) {
    // The expected fields do two jobs: they are the mapping, one entry for each column of the
    // header, and when empty they say that mapColumns must return 0.
    struct TCase {
        const char* name;
        std::vector<std::string> header;
        // Each choice is a column and then a field. The column is a header text or a number
        // counted from 1, so "1" means "Venue Name" in the case below; the field "none" leaves the
        // column out.
        std::vector<TColumnChoice> choices;
        std::vector<TImportField> fields; // empty when the mapping fails
        const char* error;
    };
    using F = TImportField;
    // Two kinds of doubling end differently. When two headers spell the same field, the first
    // column keeps it and the later one becomes None without an error; when the user gives one
    // field to two columns, the mapping is refused. A choice also beats a header: giving "Alias"
    // the name turns the column headed "name" into None.
    const TCase cases[] = {
        {"the file formats' names",
         {"name", "address 1", "ZIP", "phone area code", "business type", "music types"},
         {},
         {F::Name, F::Address1, F::Zip, F::PhoneArea, F::BusinessType, F::MusicTypes},
         ""},
        {"common spellings",
         {"Company", "Street Address", "Town", "ST", "Postal Code", "Telephone", "Fax Number",
          "Contact Person", "Notes"},
         {},
         {F::Name, F::Address1, F::City, F::State, F::Zip, F::Phone, F::Fax, F::Contact, F::None},
         ""},
        {"a second column of a field is left out",
         {"Organization", "Company"},
         {},
         {F::Name, F::None},
         ""},
        {"the user maps by header and by number",
         {"Venue Name", "Where", "x"},
         {{"Where", "city"}, {"1", "name"}, {"x", "ZIP"}},
         {F::Name, F::City, F::Zip},
         ""},
        {"the user's choice takes a field from the header's column",
         {"name", "Alias"},
         {{"Alias", "name"}},
         {F::None, F::Name},
         ""},
        {"a column the user leaves out",
         {"name", "city"},
         {{"city", "none"}},
         {F::Name, F::None},
         ""},
        {"no name column", {"city", "state"}, {}, {}, "no column holds the business name"},
        {"an unknown column",
         {"name"},
         {{"Where", "city"}},
         {},
         "the file has no column \"Where\""},
        {"an unknown field", {"name", "x"}, {{"x", "colour"}}, {}, "no field is called \"colour\""},
        {"one field in two columns",
         {"name", "a", "b"},
         {{"a", "city"}, {"b", "city"}},
         {},
         "the field \"city\" is given two columns, \"a\" and \"b\""},
    };
    for (const TCase& c : cases) {
        TImportMapping mapping;
        std::string error;
        const int ok = mapColumns(c.header, c.choices, mapping, &error);
        EXPECT_EQ(ok, c.fields.empty() ? 0 : 1) << c.name;
        // The error is compared for mappings that succeed too, where it must stay empty.
        EXPECT_EQ(error, c.error) << c.name;
        if (ok) {
            EXPECT_EQ(mapping.fields, c.fields) << c.name;
        }
    }
}

TEST(CsvImportMapping, PhoneTextsSplitIntoTheirParts) {
    struct TCase {
        const char* text;
        bool ok;
        const char* area;
        const char* prefix;
        const char* number;
    };
    // Ten digits split 3-3-4 and seven split 3-4 with no area; five fit neither and are refused.
    // Parts may be missing when the punctuation shows which: "(615) -" has only an area and "555-"
    // only a prefix. An empty text is accepted with three empty parts, so true does not mean that
    // there is a number to call.
    const TCase cases[] = {
        {"(615) 555-0123", true, "615", "555", "0123"},
        {"(615) -", true, "615", "", ""},
        {"555-0123", true, "", "555", "0123"},
        {"555-", true, "", "555", ""},
        {"615-555-0123", true, "615", "555", "0123"},
        {"615.555.0123", true, "615", "555", "0123"},
        {"615 555 0123", true, "615", "555", "0123"},
        {"6155550123", true, "615", "555", "0123"},
        {"5550123", true, "", "555", "0123"},
        {"", true, "", "", ""},
        {"  (615) 555-0123 ", true, "615", "555", "0123"},
        {"call us", false, "", "", ""},
        {"(615 555-0123", false, "", "", ""},
        {"12345", false, "", "", ""},
    };
    for (const TCase& c : cases) {
        std::string area, prefix, number;
        EXPECT_EQ(splitPhoneText(c.text, area, prefix, number), c.ok) << c.text;
        // The parts are compared only after a success; the empty ones listed with refused texts
        // are not checked.
        if (c.ok) {
            EXPECT_EQ(area, c.area) << c.text;
            EXPECT_EQ(prefix, c.prefix) << c.text;
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}
