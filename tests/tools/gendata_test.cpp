// The sample-data generator: the same seed and count give the same file,
// the records read back unchanged, and the data shows every case the
// panels and the editor have to deal with (on the shipped sample and on
// small databases of any seed).
#include "datastore/record.h"
#include "tools/gendata.h"

#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "support/fixture.h"
#include "support/recordinghost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kShipped = std::string(TOURBOOK_SOURCE_DIR) + "/data";
const char* const kTables[] = {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk",
                               "naca_sts.tbk"};

// A temporary data directory with the shipped reference tables loaded.
class ShippedTables : public ::testing::Test {
  protected:
    // The tables must be in the directory before the readers run. regionsToUse lives outside the
    // fixture, so it is set back to 0 lest a value from an earlier test carry over.
    void SetUp() override {
        for (const char* name : kTables) {
            fs::copy_file(kShipped + "/" + name, dir.file(name),
                          fs::copy_options::overwrite_existing);
        }
        readBusinessTypes();
        regionsToUse = 0;
        readRegions();
        readStates();
    }

    // Replaces the records in memory and overwrites data.tbk on every call, so a caller that
    // compares two runs has to keep the returned bytes.
    std::string generateFile(uint64_t seed, long count) {
        gendata::generateDatabase(seed, count);
        EXPECT_EQ(writeDatabase(), 1);
        return dir.read("data.tbk");
    }

    // Declared before dir, so the host is registered before the directory is made and is still
    // there when the directory is destroyed.
    TRecordingHost host;
    TDataDir dir;
};

// Copies the records so that they can be compared after recordList has been replaced. The copied
// next pointers still lead into the old list, so walk the vector and not the links.
std::vector<rec> copyRecords() {
    std::vector<rec> v;
    for (const rec* r = recordList; r; r = r->next)
        v.push_back(*r);
    return v;
}

// Accepts 555-0100 to 555-0199, the numbers set aside for fiction: "0142" passes, "0242" and
// "01423" do not. The length is checked before the digits at 2 and 3 are read, and the casts keep
// isdigit defined for negative chars.
bool isFictionalNumber(const char* prefix, const char* number) {
    return std::strcmp(prefix, "555") == 0 && std::strlen(number) == 4 &&
           std::strncmp(number, "01", 2) == 0 &&
           std::isdigit(static_cast<unsigned char>(number[2])) &&
           std::isdigit(static_cast<unsigned char>(number[3]));
}

// Checks that the records of recordList show every case the sample data
// promises; where reports which data was checked.
void expectVariety(const std::string& where) {
    SCOPED_TRACE(where);
    std::set<int> types, states, bits;
    std::map<std::string, int> names;
    // Keyed by state and lower-case city, with the spellings found as the value: "Salem" and
    // "SALEM" in one state share a key and make a set of two, while the same name in another state
    // is kept apart.
    std::map<std::pair<int, std::string>, std::set<std::string>> citySpellings;
    int noState = 0, noAddress2 = 0, noFax = 0, noArea = 0, noPhone = 0, noContact = 0;
    int highCharacters = 0, records = 0;
    const rec* previous = nullptr;
    for (const rec* r = recordList; r; previous = r, r = r->next) {
        ++records;
        types.insert(r->businessType);
        states.insert(r->state);
        // Goes through all 32 bits, not just the expected ones, so that a stray high bit ends up
        // in the set and fails the comparison below. The unsigned cast keeps the test of bit 31
        // well defined.
        for (int b = 0; b < 32; ++b) {
            if (static_cast<uint32_t>(r->musicTypes) & (1u << b))
                bits.insert(b);
        }
        ++names[r->name];
        std::string lower = r->city;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        citySpellings[{r->state, lower}].insert(r->city);
        noState += r->state == -1;
        // A record without a state must have no region either; the condition also keeps -1 from
        // being used as an index.
        EXPECT_EQ(r->region, r->state == -1 ? -1 : statesToRegions[r->state]);
        noAddress2 += r->address2[0] == '\0';
        noFax += r->faxPrefix[0] == '\0';
        // Counts only numbers that are there but lack an area code; a record with no phone at all
        // goes to noPhone instead.
        noArea += r->phoneArea[0] == '\0' && r->phonePrefix[0] != '\0';
        noPhone += r->phonePrefix[0] == '\0';
        noContact += r->contact[0] == '\0';
        for (const char* c = r->name; *c; ++c) {
            // Where char is signed, such a byte is negative and would never exceed 0x7F without
            // the cast. The break counts a record once, however many of these characters its name
            // has.
            if (static_cast<unsigned char>(*c) > 0x7F) {
                ++highCharacters;
                break;
            }
        }
        // An empty prefix means that there is no number to check.
        if (r->phonePrefix[0]) {
            EXPECT_TRUE(isFictionalNumber(r->phonePrefix, r->phoneNumber)) << r->name;
        }
        if (r->faxPrefix[0]) {
            EXPECT_TRUE(isFictionalNumber(r->faxPrefix, r->faxNumber)) << r->name;
        }
        EXPECT_NE(r->name[0], '\0');
        EXPECT_NE(r->musicTypes, 0) << r->name;
        if (previous) {
            // Neighbours may compare equal, as shared names are wanted; only a step backwards
            // fails.
            EXPECT_LE(gendata::compareNames(previous->name, r->name), 0)
                << previous->name << " before " << r->name;
        }
    }
    for (int t = 0; t < numBusinessTypes; ++t)
        EXPECT_TRUE(types.count(t)) << "business type " << t;
    EXPECT_FALSE(types.count(-1));
    // Starts at -1 so that records without a state are required as well.
    for (int s = -1; s < kNumStates; ++s)
        EXPECT_TRUE(states.count(s)) << "state " << s;
    // Comparing whole sets checks two things: each bit from 0 to 16 occurs, and no higher bit
    // does.
    EXPECT_EQ(bits, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    int sharedNames = 0;
    for (const auto& [name, count] : names)
        sharedNames += count > 1;
    int caseTwins = 0;
    for (const auto& [key, spellings] : citySpellings)
        caseTwins += spellings.size() > 1;
    EXPECT_GT(noState, 0);
    EXPECT_GT(noAddress2, 0);
    EXPECT_GT(noFax, 0);
    EXPECT_GT(noArea, 0);
    EXPECT_GT(noPhone, 0);
    EXPECT_GT(noContact, 0);
    EXPECT_GT(sharedNames, 0);
    EXPECT_GT(caseTwins, 0);
    EXPECT_GT(highCharacters, 0);
    // The unusual cases stay a minority.
    EXPECT_LT(noState * 10, records);
    // Strictly under a tenth: of 64 records 6 may have such a name (60 < 64), but 7 may not (70).
    EXPECT_LT(highCharacters * 10, records);
}

TEST_F(ShippedTables, SameSeedAndCountGiveTheSameBytes) {
    std::string first = generateFile(7, 300);
    // The second run starts with the first run's records in memory, so equal bytes also show that
    // nothing of them leaks into the result.
    EXPECT_EQ(generateFile(7, 300), first);
    EXPECT_NE(generateFile(8, 300), first);
    EXPECT_NE(generateFile(7, 301), first);
}

TEST_F(ShippedTables, ShippedSampleIsWhatTheDefaultsMake) {
    // Regenerate with: gendata -o data
    std::ifstream in(kShipped + "/data.tbk", std::ios::binary);
    // Binary mode and stream iterators take the bytes as they are, line ends included. The extra
    // parentheses keep this from being parsed as a function declaration. If the file can't be
    // opened the string is empty and the comparison fails.
    std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(generateFile(gendata::kDefaultSeed, gendata::kDefaultCount), shipped);
}

TEST_F(ShippedTables, ShippedSampleShowsEveryCase) {
    fs::copy_file(kShipped + "/data.tbk", dir.file("data.tbk"));
    readDatabase();
    expectVariety("data/data.tbk");
    int count = 0;
    for (const rec* r = recordList; r; r = r->next)
        ++count;
    EXPECT_EQ(count, 2000);
}

TEST_F(ShippedTables, SmallDatabasesOfAnySeedShowEveryCase) {
    // Includes both ends of the seed range, 0 and the largest 64-bit value.
    for (uint64_t seed : {0ULL, 1ULL, 42ULL, 123456789ULL, ~0ULL}) {
        gendata::generateDatabase(seed, 64);
        expectVariety("seed " + std::to_string(seed));
    }
}

TEST_F(ShippedTables, GeneratedRecordsReadBackFieldByField) {
    gendata::generateDatabase(3, 500);
    // Has to be taken before readDatabase puts the records from the file in recordList.
    std::vector<rec> made = copyRecords();
    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    std::vector<rec> read = copyRecords();
    // Fatal, because the loop indexes read by the size of made and would run past its end if
    // records were lost.
    ASSERT_EQ(read.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const rec &a = made[i], &b = read[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.businessType, b.businessType);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_STREQ(a.address1, b.address1);
        EXPECT_STREQ(a.address2, b.address2);
        EXPECT_STREQ(a.city, b.city);
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.region, b.region);
        EXPECT_STREQ(a.zip, b.zip);
        EXPECT_STREQ(a.phoneArea, b.phoneArea);
        EXPECT_STREQ(a.phonePrefix, b.phonePrefix);
        EXPECT_STREQ(a.phoneNumber, b.phoneNumber);
        EXPECT_STREQ(a.faxArea, b.faxArea);
        EXPECT_STREQ(a.faxPrefix, b.faxPrefix);
        EXPECT_STREQ(a.faxNumber, b.faxNumber);
        EXPECT_STREQ(a.contact, b.contact);
        EXPECT_EQ(a.musicTypes, b.musicTypes);
    }
    // After reading, the selection starts at the head of the full list.
    EXPECT_EQ(selectedRecordList, recordList);
}

TEST_F(ShippedTables, OtherBusinessTypesFilesWork) {
    // Another types file: names the generator does not know still get
    // records of every type; an empty one gives none.
    dir.write("types.tbk", "Polka Hall\r\nBagpipe School\r\n");
    readBusinessTypes();
    gendata::generateDatabase(1, 10);
    std::set<int> types;
    for (const rec* r = recordList; r; r = r->next)
        types.insert(r->businessType);
    // Two lines in the file give types 0 and 1, and ten records are enough to show both.
    EXPECT_EQ(types, (std::set<int>{0, 1}));

    dir.write("types.tbk", "");
    readBusinessTypes();
    // With no types to choose from, records carry -1, the value that expectVariety rules out for
    // the shipped types.
    gendata::generateDatabase(1, 10);
    for (const rec* r = recordList; r; r = r->next)
        EXPECT_EQ(r->businessType, -1);
}

// The command line, where the tool is built beside the tests.
TEST(GendataTool, WritesACompleteDataDirectory) {
    const std::string tool = std::string(TOURBOOK_BINARY_DIR) + "/tools/gendata";
    if (!fs::exists(tool))
        GTEST_SKIP() << "gendata is not built";
    TDataDir scratch;
    const std::string a = scratch.file("a"), b = scratch.file("b");
    // Gives the tool's exit status, or -1 if it did not exit normally, which matches none of the
    // statuses expected below. The shell runs the command, so args may hold redirections of their
    // own.
    auto run = [&](const std::string& args) {
        int status = std::system((tool + " " + args + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("--seed 5 --count 100 -o " + a), 0);
    // The options come in another order and the tables' directory is named outright; neither may
    // change the data.
    ASSERT_EQ(run("--count 100 --seed 5 -o " + b + " --tables " + kShipped), 0);
    for (const char* name : kTables)
        EXPECT_TRUE(fs::exists(a + "/" + std::string(name))) << name;
    EXPECT_EQ(fs::file_size(a + "/data.tbk"), fs::file_size(b + "/data.tbk"));
    EXPECT_EQ(scratch.read("a/data.tbk"), scratch.read("b/data.tbk"));

    // The new directory is complete: the program starts on it.
    setDataDirectory(a);
    TRecordingHost host;
    readBusinessTypes();
    readRegions();
    readStates();
    readDatabase();
    int count = 0;
    for (const rec* r = recordList; r; r = r->next)
        ++count;
    EXPECT_EQ(count, 100);

    // A missing value, a negative count and an unknown option each end with status 2, while asking
    // for help counts as success.
    EXPECT_EQ(run("--count"), 2);
    EXPECT_EQ(run("--count -3"), 2);
    EXPECT_EQ(run("--bogus"), 2);
    EXPECT_EQ(run("--help >/dev/null"), 0);
}

} // namespace
