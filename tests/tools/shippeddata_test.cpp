// The data files that ship in data/: the reference tables of both region
// schemes read as the program reads them, and the sample saved searches
// run on the sample database.
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kShipped = std::string(TOURBOOK_SOURCE_DIR) + "/data";

// Binary mode keeps CR LF as it is on every platform. A file that cannot be opened gives an empty
// string.
std::string readShipped(const std::string& name) {
    std::ifstream in(kShipped + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines of a file that must end every line with CR LF.
std::vector<std::string> crlfLines(const std::string& name) {
    std::string bytes = readShipped(name);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        // Looks for the pair, so a lone CR or LF stays inside its line, where the caller can find
        // it. "a\r\nb\r\n" gives "a" and "b": start goes 0, 3, 6 and stops at the size, without an
        // empty last line.
        size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << name << ": last line has no CR LF";
        // Keeps the unfinished rest as a line; start then lies past the end and the loop stops.
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class ShippedData : public ::testing::Test {
  protected:
    // Works on copies so that no test changes the shipped files. Nothing is loaded here: each test
    // reads what it needs. Subdirectories are not entered, so the samples are opened from their
    // shipped place.
    void SetUp() override {
        for (const auto& entry : fs::directory_iterator(kShipped)) {
            if (entry.is_regular_file() && entry.path().extension() == ".tbk") {
                fs::copy_file(entry.path(), dir.file(entry.path().filename()),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
    TRecordingHost host;
    TDataDir dir;
};

TEST(ShippedFiles, AreCrLfTextWithinTheirTablesWidths) {
    struct Table {
        const char* file;
        size_t lines;
        size_t width; // longest line the reader keeps whole
    };
    for (const Table& t :
         {Table{"types.tbk", 20, 49}, Table{"regions.tbk", 10, 19}, Table{"naca_rgs.tbk", 7, 19},
          Table{"states.tbk", 102, 19}, Table{"naca_sts.tbk", 102, 19}}) {
        SCOPED_TRACE(t.file);
        std::vector<std::string> lines = crlfLines(t.file);
        EXPECT_EQ(lines.size(), t.lines);
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_LE(line.size(), t.width) << line;
            // Catches a lone CR or LF that crlfLines left inside the line.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        }
    }
}

TEST_F(ShippedData, BusinessTypesHaveReadablePlurals) {
    readBusinessTypes();
    ASSERT_EQ(numBusinessTypes, 20);
    for (int t = 0; t < numBusinessTypes; ++t) {
        std::string singular = businessTypes[t];
        SCOPED_TRACE(singular);
        // The program's rule (y to ies, else s) reads right only for names
        // that end in a consonant and y, or in a letter that takes a plain s.
        char last = singular.back(), before = singular[singular.size() - 2];
        if (last == 'y') {
            // With a vowel before the y the rule would turn "Highway" into "Highwaies".
            EXPECT_EQ(std::strchr("aeiou", before), nullptr);
        } else {
            EXPECT_EQ(std::strchr("sxzhY", last), nullptr);
        }
        // The plural must lead back to its own index, so no two types may share one.
        EXPECT_EQ(getBusinessTypeIDPlural(businessTypesPlural[t]), t);
    }
    EXPECT_STREQ(businessTypesPlural[getBusinessTypeID("Agency")], "Agencies");
    EXPECT_STREQ(businessTypesPlural[getBusinessTypeID("Club")], "Clubs");
    EXPECT_GE(getBusinessTypeID("Radio Station"), 0);
    EXPECT_GE(getBusinessTypeID("Record Label"), 0);
}

TEST_F(ShippedData, BothSchemesListTheSameStatesInTheSameOrder) {
    // Indexed by scheme. The names are copied because reading the second scheme replaces the
    // global tables.
    std::vector<std::string> names[2], abbreviations[2];
    for (int16_t scheme : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(scheme);
        // Set before the reads, which take their files by it.
        regionsToUse = scheme;
        readRegions();
        readStates();
        std::vector<int> statesPerRegion(static_cast<size_t>(numRegions));
        for (int s = 0; s < kNumStates; ++s) {
            names[scheme].push_back(states[s]);
            abbreviations[scheme].push_back(abbr[s]);
            EXPECT_EQ(std::strlen(abbr[s]), 2u) << states[s];
            // These two stop the test before a bad region is used as an index below.
            ASSERT_GE(statesToRegions[s], 0) << states[s];
            ASSERT_LT(statesToRegions[s], numRegions) << states[s];
            ++statesPerRegion[static_cast<size_t>(statesToRegions[s])];
            // The lookup must give back the same number, which also proves that no abbreviation
            // occurs twice.
            EXPECT_EQ(getStateIDAbbr(abbr[s]), s);
        }
        for (int r = 0; r < numRegions; ++r)
            EXPECT_GT(statesPerRegion[static_cast<size_t>(r)], 0) << regions[r];
        // Strictly less, so the names are sorted and none is repeated.
        for (int s = 1; s < kNumStates; ++s)
            EXPECT_LT(names[scheme][s - 1], names[scheme][s]);
        // Positions in the alphabet counted from 0 with DC among the states: Delaware is 7, DC 8,
        // and Wyoming comes last at 50.
        EXPECT_EQ(getStateID("Wyoming"), 50);
        EXPECT_EQ(getStateIDAbbr("DC"), 8);
    }
    // Holds for scheme 1, the last one read; it agrees with the 7 lines of naca_rgs.tbk.
    EXPECT_EQ(numRegions, 7);
    // A state number therefore means the same state under either scheme.
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(abbreviations[0], abbreviations[1]);
}

std::vector<std::string> split(const std::string& line, char delimiter) {
    // Starts with one part, so an empty line gives one empty field. "a,,b" gives three fields and
    // "a," gives two; empty fields are kept so that positions stay fixed.
    std::vector<std::string> parts(1);
    for (char c : line) {
        if (c == delimiter) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// "(615) 555-0123", "555-0123" or nothing.
bool isPhoneText(const std::string& phone) {
    // "(615) 555-0123" loses its first 6 characters and leaves "555-0123", 8 long. The length test
    // keeps the indexes in range; the area code's digits are not checked.
    std::string rest = phone;
    if (rest.size() > 6 && rest[0] == '(' && rest[4] == ')' && rest[5] == ' ')
        rest = rest.substr(6);
    return phone.empty() || (rest.size() == 8 && rest.compare(0, 6, "555-01") == 0 &&
                             std::isdigit(static_cast<unsigned char>(rest[6])) &&
                             std::isdigit(static_cast<unsigned char>(rest[7])));
}

// Rock clubs of six states: name, address and phone, separated by commas.
bool isClubsRockLine(const std::string& line) {
    // The size is tested first, so the indexes after it are valid. Field 2 is the one that may be
    // empty without a check. A comma inside a value would make an eighth field and fail the line.
    std::vector<std::string> f = split(line, ',');
    const std::vector<std::string> states = {"GA", "IL", "NC", "TN", "TX", "WA"};
    return f.size() == 7 && !f[0].empty() && !f[1].empty() && !f[3].empty() &&
           std::find(states.begin(), states.end(), f[4]) != states.end() && !f[5].empty() &&
           isPhoneText(f[6]);
}

// Radio stations: name and contact, separated by a tab.
bool isRadioAllLine(const std::string& line) {
    std::vector<std::string> f = split(line, '\t');
    // The contact may be empty, but its tab must still be there.
    return f.size() == 2 && !f[0].empty();
}

struct SampleSearch {
    const char* file;
    int16_t searchFlags;
    bool (*isLine)(const std::string&); // every exported line
};

TEST_F(ShippedData, SampleSearchesExportTheirRecords) {
    dir.load();
    const SampleSearch searches[] = {
        {"clubs-rock.tbs", 0x0B, isClubsRockLine},
        {"radio-all.tbs", 0x03, isRadioAllLine},
    };
    for (const SampleSearch& s : searches) {
        SCOPED_TRACE(s.file);
        // Without this the second search would find two messages and fail the size check.
        host.messages.clear();
        // Loading a search also runs it: the matches go to the clipboard, and the returned count
        // must agree with the message and the lines.
        int32_t count = loadSearchParameters((kShipped + "/samples/" + s.file).c_str());
        EXPECT_GT(count, 20);
        EXPECT_EQ(searchParameters.searchFlags, s.searchFlags);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  "Copied " + std::to_string(count) + " records to clipboard");
        std::istringstream text(host.clipboard);
        std::string line;
        int lines = 0;
        while (std::getline(text, line)) {
            ASSERT_FALSE(line.empty());
            // getline cuts at LF and leaves the CR. It has to go before isLine, or a phone at the
            // line's end would be 9 characters long and be refused.
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            EXPECT_TRUE(s.isLine(line)) << line;
            ++lines;
        }
        EXPECT_EQ(lines, count);
    }
    // Every radio station plays some music type, so all of them are exported.
    int stations = 0;
    for (const rec* r = recordList; r; r = r->next)
        stations += r->businessType == getBusinessTypeID("Radio Station");
    EXPECT_EQ(loadSearchParameters((kShipped + "/samples/radio-all.tbs").c_str()), stations);
}

} // namespace
