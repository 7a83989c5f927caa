// The streamed run of a saved search against the whole-list run (loading
// the database, then loadSearchParameters): the same text, count, message
// and failure for the shipped samples, a table of searches over a small
// database with malformed lines, and a generated database large enough to
// be scanned on several threads.
#include "base/charset.h"
#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "search/streamsearch.h"
#include "support/fixture.h"
#include "support/recordinghost.h"
#include "tools/gendata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a run leaves behind, in a form both ways of searching can fill, so that they can be
// compared field by field. The scheme is the value of regionsToUse after the run, which shows
// whether a search with another scheme put it back.
struct TOutcome {
    int32_t result = 0;
    std::string clipboard;
    int clipboardWrites = 0;
    std::vector<std::string> messages;
    std::string failure;
    int16_t scheme = 0;
};

// The whole-list run is the reference, so it is given as the expected value in each check.
void expectSame(const TOutcome& whole, const TOutcome& streamed) {
    EXPECT_EQ(streamed.result, whole.result);
    EXPECT_EQ(streamed.clipboard, whole.clipboard);
    EXPECT_EQ(streamed.clipboardWrites, whole.clipboardWrites);
    EXPECT_EQ(streamed.messages, whole.messages);
    EXPECT_EQ(streamed.failure, whole.failure);
    EXPECT_EQ(streamed.scheme, whole.scheme);
}

// The tables of scheme 0, as the runner finds them at start-up.
void startUp() {
    // The scheme must be reset before the tables are loaded, because they are read for the scheme
    // in use. Records of an earlier run are freed so that the streamed run cannot draw on them.
    freeAllRecords();
    regionsToUse = 0;
    TFailure failure;
    if (!loadReferenceTables(&failure))
        ADD_FAILURE() << failure.describe();
}

// Host and failure are taken by reference. Callers run the search inside the argument list, and
// the body, which starts after that, sees what the search wrote to both.
TOutcome finish(TRecordingHost& host, int32_t result, const TFailure& failure) {
    TOutcome o;
    o.result = result;
    o.clipboard = host.clipboard;
    o.clipboardWrites = host.clipboardWrites;
    for (const TShownMessage& m : host.messages)
        o.messages.push_back(m.text);
    // The failure text counts only for a negative result, as for a count of 0 or more there is
    // nothing to explain.
    if (result < 0)
        o.failure = failure.text();
    o.scheme = regionsToUse;
    return o;
}

// Reads the database before the search file, so a database that cannot be read hides any trouble
// with the search. The streamed run must report failures in the same order. readDatabase gives no
// code of its own for this, so it is mapped to kSearchDatabaseFailed here.
TOutcome wholeList(const std::string& search) {
    startUp();
    TRecordingHost host;
    TFailure failure;
    if (!readDatabase(&failure))
        return finish(host, kSearchDatabaseFailed, failure);
    initializeSearchParameters();
    return finish(host, loadSearchParameters(search.c_str(), &failure), failure);
}

// Does not call readDatabase: the record list stays empty and the search has to get its records
// from the file itself.
TOutcome streamed(const std::string& search) {
    startUp();
    TRecordingHost host;
    TFailure failure;
    initializeSearchParameters();
    return finish(host, streamSavedSearch(search.c_str(), &failure), failure);
}

// Each run starts with startUp() and has its own host, so it does not matter which of the two
// arguments is evaluated first.
void expectSameRun(const std::string& search) {
    SCOPED_TRACE(search);
    expectSame(wholeList(search), streamed(search));
}

// A saved search in readable form, turned into file text by searchText(). Types, states and
// regions are lists of chosen indexes. The last two members have defaults, so table rows may leave
// them out. The delimiters must have at least four characters.
struct TSearch {
    const char* name;
    int scheme;
    int flags;
    std::vector<int> types;
    long music;
    std::vector<int> states;
    std::vector<int> regions;
    std::vector<std::string> cities;
    std::vector<std::string> names;
    int include = 0x1F;
    const char* delimiters = "cnts";
};

// Turns chosen indexes into a row of flags: {1, 3} with size 5 gives "0 1 0 1 0 " and a CRLF. An
// index outside the row is ignored, and one given twice has no further effect.
std::string flagLine(const std::vector<int>& chosen, int size) {
    std::string line;
    for (int i = 0; i < size; ++i) {
        bool on = false;
        for (int c : chosen)
            on = on || c == i;
        line += on ? "1 " : "0 ";
    }
    return line + "\r\n";
}

std::string searchText(const TSearch& s) {
    std::string t = std::to_string(s.scheme) + "\r\n" + std::to_string(s.flags) + "\r\n" +
                    std::to_string(s.include) + "\r\n";
    for (int k = 0; k < 4; ++k)
        t += std::string(1, s.delimiters[k]) + "\r\n";
    // The type row and the music number are written whatever the flags say. The four parts after
    // them depend on their flag and must keep this order, names before cities, since nothing in
    // the file marks which part is which.
    t += flagLine(s.types, kMaxBusinessTypes) + std::to_string(s.music) + "\r\n";
    if (s.flags & kStageName) {
        for (const std::string& v : s.names)
            t += v + "\r\n";
        // The empty line ends the list and is needed even when the list has no entries, or the
        // next part would be read as names.
        t += "\r\n";
    }
    if (s.flags & kStageCity) {
        for (const std::string& v : s.cities)
            t += v + "\r\n";
        t += "\r\n";
    }
    if (s.flags & kStageState)
        t += flagLine(s.states, kNumStates);
    if (s.flags & kStageRegion)
        t += flagLine(s.regions, kMaxRegions);
    return t;
}

// Small records of every kind the filters tell apart, and lines that break
// the format.
std::vector<std::string> smallDatabase() {
    const char* const cities[] = {"Dover", "Laramie", "dover", "Dover ", ""};
    const char* const names[] = {"Blue Room", "Red Hall", "Green Bar", "blue room"};
    const int types[] = {-1, 0, 1, 2, 3, 4, 7, 25};
    std::vector<std::string> lines;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < 300; ++i) {
        const int state = static_cast<int>(next() % 53) - 1; // -1 to 51
        lines.push_back(std::to_string(types[next() % 8]) + "*" + names[next() % 4] + "*" +
                        std::to_string(i) + " Main St**" + cities[next() % 5] + "*" +
                        std::to_string(state) + "*1990" + std::to_string(i % 10) +
                        "*302*555*0101*" + (i % 3 ? "" : "212*555*0199") + "**Ann " +
                        std::to_string(i) + "*" + std::to_string(next() % 64) + "*");
    }
    lines[7] = "garbage";
    lines[19] = "3*Short Name*1 Road";
    lines[23] = "x*N*a*b*Dover* 7x*z*1*2*3*4*5*6*who* 12q*";
    lines[31] = "2*N*a*b*Dover*3*z*1*2*3*4*5*6*who*-2147483647*";
    lines[40] = "1*Star*Name*With*Extra*Separators*3*z***********1*";
    lines[41] = "1*Long City*a*b*" + std::string(30, 'c') + "*3*z*1*2*3*4*5*6*who*1*";
    // Types of other spellings, a last field without its separator before
    // the line's carriage return, and zero bytes, which end a line.
    lines[50] = "02*Lead Zero*a*b*Dover*3*z*1*2*3*4*5*6*who*3*";
    lines[51] = "001*Lead Zeros*a*b*Laramie*3*z*1*2*3*4*5*6*who*1*";
    lines[52] = "2*Open End*a*b*Dover*3*z*1*2*3*4*5*6*who*12";
    lines[53] = "2";
    lines[54] = std::string("1*Zero") + '\0' + "ed*a*b*Dover*3*z*1*2*3*4*5*6*who*1*";
    lines[55] = std::string("2*Cut City*a*b*Lara") + '\0' + "mie*3*z*1*2*3*4*5*6*who*1*";
    lines[56] = std::string("1") + '\0' + "*Cut Type*a*b*Dover*3*z*1*2*3*4*5*6*who*1*";
    // Cities that share their first eight bytes, and the same one with
    // blanks.
    lines[60] = "1*Twin A*a*b*Minneapolis*3*z*1*2*3*4*5*6*who*1*";
    lines[61] = "1*Twin B*a*b*Minneapolix*3*z*1*2*3*4*5*6*who*1*";
    lines[62] = "2*Twin C*a*b*Minneapolis *3*z*1*2*3*4*5*6*who*1*";
    lines[63] = "2*Twin D*a*b*Minnetonka*3*z*1*2*3*4*5*6*who*1*";
    return lines;
}

class StreamSearchTest : public ::testing::Test {
  protected:
    // Just writes the file. Loading is left to the runs, which each begin with startUp().
    void SetUp() override { dir_.writeDatabase(smallDatabase()); }

    // Returns the path of the search it writes. The default name is used again by the next call,
    // which replaces the content, so searches needed at the same time must be given different
    // names.
    std::string search(const TSearch& s, const std::string& name = "s.tbs") const {
        dir_.write(name, searchText(s));
        return dir_.file(name);
    }

    TDataDir dir_;
};

const TSearch kSearches[] = {
    {"no stage", 0, 0, {}, 0, {}, {}, {}, {}},
    {"types alone", 0, 0x01, {1, 3}, 0, {}, {}, {}, {}},
    {"music alone", 0, 0x02, {}, 0x05, {}, {}, {}, {}},
    {"region alone", 0, 0x04, {}, 0, {}, {1}, {}, {}},
    {"region alone, other scheme", 1, 0x04, {}, 0, {}, {2}, {}, {}},
    {"state alone", 0, 0x08, {}, 0, {3, 7, 50}, {}, {}, {}},
    {"city alone", 0, 0x10, {}, 0, {}, {}, {"Dover", "Laramie"}, {}},
    {"name alone", 0, 0x20, {}, 0, {}, {}, {}, {"Blue Room"}},
    {"ten cities",
     0,
     0x12,
     {},
     0x0F,
     {},
     {},
     {"A", "B", "C", "D", "E", "F", "G", "dover", "Dover ", "Laramie"},
     {}},
    {"a city longer than the field", 0, 0x10, {}, 0, {}, {}, {std::string(24, 'c')}, {}},
    {"cities alike in their first bytes",
     0,
     0x11,
     {1, 2},
     0,
     {},
     {},
     {"Minneapolis", "Minnetonka", "Minneapoli", "Lara", "Laramie"},
     {}},
    {"many cities of one length",
     0,
     0x10,
     {},
     0,
     {},
     {},
     {"Aaaaa", "Bbbbb", "Ccccc", "Ddddd", "Eeeee", "Fffff", "Ggggg", "Hhhhh", "Iiiii", "Jjjjj",
      "Kkkkk", "Lllll", "Mmmmm", "Dover", "Minneapolix"},
     {}},
    {"every stage: the name stage counts",
     0,
     0x3F,
     {1, 2},
     0x0F,
     {3},
     {1},
     {"Dover"},
     {"Red Hall", "Green Bar"}},
    {"types, music, state", 0, 0x0B, {0, 2, 4}, 0x30, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {}, {}},
    {"types, music, region, other scheme", 1, 0x07, {1, 2}, 0x03, {}, {0, 1}, {}, {}},
    {"types, music, city", 0, 0x13, {1}, 0x3F, {}, {}, {"Laramie"}, {}, 0x11, "tttt"},
    {"keeps one record", 0, 0x20, {}, 0, {}, {}, {}, {"Star"}},
    {"keeps all", 0, 0x03, {0, 1, 2, 3, 4}, -1, {}, {}, {}, {}},
    {"no type chosen: the stage finds nothing", 0, 0x09, {}, 0, {5}, {}, {}, {}},
    {"music finds nothing after the types", 0, 0x0B, {2}, 0x40, {5, 6}, {}, {}, {}},
    {"state finds nothing", 0, 0x0B, {2}, 0x01, {51}, {}, {}, {}},
    {"every stage finds nothing", 1, 0x07, {}, 0, {}, {}, {}, {}},
    {"city finds nothing", 0, 0x13, {1}, 0x01, {}, {}, {"Nowhere"}, {}},
    {"a lone stage finds nothing", 0, 0x10, {}, 0, {}, {}, {"Nowhere"}, {}},
    {"no field included", 0, 0x01, {2}, 0, {}, {}, {}, {}, 0, "cccc"},
    {"unknown delimiter codes", 0, 0x02, {}, 0x02, {}, {}, {}, {}, 0x1F, "x\1?n"},
};

TEST_F(StreamSearchTest, SameTextCountAndMessageAsTheWholeList) {
    for (const TSearch& s : kSearches) {
        SCOPED_TRACE(s.name);
        expectSameRun(search(s));
    }
}

TEST_F(StreamSearchTest, SameOnEmptyAndMissingDatabases) {
    const TSearch s = kSearches[9];
    dir_.write("data.tbk", "");
    expectSameRun(search(s));
    dir_.write("data.tbk", "\r\n\r\n");
    expectSameRun(search(s));
    dir_.remove("data.tbk");
    // Comparing the runs would also pass if both were wrong in the same way, so the missing
    // database is checked against fixed values too: it counts as empty, not as a failure.
    const TOutcome o = streamed(search(s));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.messages, std::vector<std::string>{"Copied 0 records to clipboard"});
    expectSameRun(search(s));
}

TEST_F(StreamSearchTest, FailuresComeInTheSameOrder) {
    const std::string missing = dir_.file("missing.tbs");
    // The search file cannot be read.
    expectSameRun(missing);
    EXPECT_EQ(streamed(missing).result, -1);

    // The other scheme's tables are missing.
    const std::string other = search(kSearches[4]);
    // This table belongs to scheme 1. startUp() loads scheme 0 and still succeeds, so the failure
    // arises when the search asks for the other scheme.
    dir_.remove("naca_sts.tbk");
    expectSameRun(other);
    EXPECT_EQ(streamed(other).result, kSearchTablesFailed);

    // The database cannot be read: its failure comes first.
    dir_.remove("data.tbk");
    // A folder under the database's name exists but cannot be read as a file. That makes a real
    // failure, where a missing file would count as an empty database.
    ASSERT_EQ(mkdir(dir_.file("data.tbk").c_str(), 0755), 0);
    for (const std::string& s : {missing, other, search(kSearches[1])}) {
        expectSameRun(s);
        EXPECT_EQ(streamed(s).result, kSearchDatabaseFailed);
    }
    rmdir(dir_.file("data.tbk").c_str());
}

// The shipped data files and sample searches.
class ShippedStreamSearchTest : public ::testing::Test {
  protected:
    // Copies the tables but not data.tbk, as each test supplies its own database. Existing files
    // are overwritten because the directory may already hold tables of the same names.
    void SetUp() override {
        for (const char* name :
             {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"}) {
            fs::copy_file(std::string(TOURBOOK_SOURCE_DIR) + "/data/" + name, dir_.file(name),
                          fs::copy_options::overwrite_existing);
        }
    }

    // The order of the directory entries is not defined, which does no harm since each sample is
    // compared by itself.
    static std::vector<std::string> samples() {
        std::vector<std::string> paths;
        for (const auto& entry :
             fs::directory_iterator(std::string(TOURBOOK_SOURCE_DIR) + "/data/samples"))
            paths.push_back(entry.path().string());
        return paths;
    }

    TDataDir dir_;
};

TEST_F(ShippedStreamSearchTest, SamplesOnTheShippedDatabase) {
    fs::copy_file(std::string(TOURBOOK_SOURCE_DIR) + "/data/data.tbk", dir_.file("data.tbk"));
    // Without this check an empty sample folder would let the loop pass without comparing
    // anything.
    ASSERT_FALSE(samples().empty());
    for (const std::string& sample : samples())
        expectSameRun(sample);
}

// Enough records that the lines are scanned on several threads.
TEST_F(ShippedStreamSearchTest, SamplesAndSearchesOnAGeneratedDatabase) {
    startUp();
    gendata::generateDatabase(gendata::kDefaultSeed, 30000);
    ASSERT_EQ(writeDatabase(), 1);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        parallel::setThreadCount(threads);
        setLoaderReading();
        for (const std::string& sample : samples())
            expectSameRun(sample);
        for (const TSearch& s : kSearches) {
            SCOPED_TRACE(s.name);
            dir_.write("s.tbs", searchText(s));
            expectSameRun(dir_.file("s.tbs"));
        }
    }
    parallel::setThreadCount(0);
    setLoaderReading();
}

} // namespace

namespace {

// Keeps the export text written to it, the pieces it came in and the ends
// of output; from the write numbered failFrom on (counted from 0), and at
// the end when failEnd is set, it fails.
class TKeptText : public TTextOutput {
  public:
    // A refused write is counted as well, so writes tells how often the export tried, not how many
    // pieces were kept. With failFrom at -1 no write is refused.
    bool write(const char* text, size_t length) override {
        if (failFrom >= 0 && writes >= failFrom) {
            ++writes;
            return false;
        }
        ++writes;
        // The parameter hides the member of the same name, hence this->.
        this->text.append(text, length);
        return true;
    }
    bool finish() override {
        ++finishes;
        return !failEnd;
    }

    std::string text;
    int writes = 0;
    int finishes = 0;
    int failFrom = -1;
    bool failEnd = false;
};

// The output takes the clipboard's place in the outcome: its text stands for the clipboard text
// and its number of finish() calls for the number of clipboard writes. A run that succeeds must
// therefore finish the output as often as the other run writes the clipboard, and a failed one not
// at all.
TOutcome streamedText(const std::string& search, TKeptText& output) {
    startUp();
    TRecordingHost host;
    TFailure failure;
    initializeSearchParameters();
    TOutcome o = finish(host, streamSavedSearchText(search.c_str(), output, &failure), failure);
    o.clipboard = output.text;
    o.clipboardWrites = output.finishes;
    return o;
}

// The whole-list run with its clipboard text as the console writes it.
TOutcome wholeListText(const std::string& search) {
    // The clipboard text is in a Windows character set and the export writes UTF-8, so the
    // expected text is converted before the comparison.
    TOutcome o = wholeList(search);
    o.clipboard = windowsToUtf8(o.clipboard.data(), o.clipboard.size());
    return o;
}

void expectSameText(const std::string& search) {
    SCOPED_TRACE(search);
    TKeptText output;
    expectSame(wholeListText(search), streamedText(search, output));
}

// How the text export reads the file: threads, mapped window, block.
struct TReading {
    const char* name;
    unsigned threads;
    size_t window;
    size_t block;
    bool mapped = true;
};

// Tiny windows and blocks put their ends inside lines, and each thread
// gets many of them.
const TReading kReadings[] = {
    {"one thread", 1, 0, 0},
    {"four threads, lines across windows and blocks", 4, 701, 97},
    {"three threads, a block per line", 3, 4096, 1},
    {"read, not mapped", 4, 513, 61, false},
};

void useReading(const TReading& r) {
    parallel::setThreadCount(r.threads);
    setLoaderReading(r.window, r.mapped);
    setTextBlocks(r.window, r.block);
}

void useDefaultReading() {
    parallel::setThreadCount(0);
    setLoaderReading();
    setTextBlocks(0, 0);
}

// Runs each search under each way of reading. The result must not depend on where a window or
// block ends or on which thread handles it.
TEST_F(StreamSearchTest, TextOfEverySearchHoweverTheFileIsRead) {
    for (const TReading& r : kReadings) {
        SCOPED_TRACE(r.name);
        useReading(r);
        for (const TSearch& s : kSearches) {
            SCOPED_TRACE(s.name);
            expectSameText(search(s));
        }
    }
    useDefaultReading();
}

TEST_F(StreamSearchTest, TextOnEmptyAndMissingDatabasesAndItsFailures) {
    // The two searches get names of their own because both are still needed in the loop at the
    // end.
    const std::string s = search(kSearches[1], "types.tbs");
    dir_.write("data.tbk", "");
    expectSameText(s);
    dir_.write("data.tbk", "\r\n\r\n");
    expectSameText(s);
    dir_.remove("data.tbk");
    expectSameText(s);
    expectSameText(dir_.file("missing.tbs"));
    const std::string other = search(kSearches[4], "other.tbs");
    dir_.remove("naca_sts.tbk");
    expectSameText(other);
    ASSERT_EQ(mkdir(dir_.file("data.tbk").c_str(), 0755), 0);
    for (const std::string& path : {dir_.file("missing.tbs"), other, s}) {
        expectSameText(path);
        TKeptText output;
        EXPECT_EQ(streamedText(path, output).result, kSearchDatabaseFailed);
        // Both counts are zero or more, so a sum of 0 means neither was called: when the database
        // cannot be read, the output is left untouched.
        EXPECT_EQ(output.writes + output.finishes, 0);
    }
    rmdir(dir_.file("data.tbk").c_str());
}

// An output that fails stops the writing; the count is returned, but the
// report of the copy, which did not arrive, is not shown.
TEST_F(StreamSearchTest, AFailingOutputGetsNoMoreTextAndNoReport) {
    // Blocks of 97 bytes make the export arrive in many pieces, so that the third write, number 2,
    // still falls inside it.
    useReading(kReadings[1]);
    const std::string s = search(kSearches[0]);
    const TOutcome whole = wholeListText(s);
    ASSERT_EQ(whole.messages.size(), 1u);
    // With 0 the very first piece is refused and no text is kept. With 2 two pieces are kept and
    // the third is refused, so writes ends at 3.
    for (int failFrom : {0, 2}) {
        SCOPED_TRACE(failFrom);
        TKeptText output;
        output.failFrom = failFrom;
        const TOutcome o = streamedText(s, output);
        EXPECT_EQ(o.result, whole.result);
        EXPECT_TRUE(o.messages.empty());
        EXPECT_EQ(output.writes, failFrom + 1);
        EXPECT_EQ(output.finishes, 0);
        EXPECT_LT(output.text.size(), whole.clipboard.size());
        // The text kept must be the beginning of the full export, which shows that pieces made by
        // several threads are written in file order.
        EXPECT_EQ(whole.clipboard.compare(0, output.text.size(), output.text), 0);
    }
    // Here all the text is accepted and only the end fails, as when a last flush goes wrong. The
    // text is complete, but the report must still be held back.
    TKeptText unflushed;
    unflushed.failEnd = true;
    const TOutcome o = streamedText(s, unflushed);
    EXPECT_EQ(o.clipboard, whole.clipboard);
    // More than two writes confirm that failFrom 2 above really struck in the middle of the
    // output.
    EXPECT_GT(unflushed.writes, 2);
    EXPECT_TRUE(o.messages.empty());
    useDefaultReading();
}

// Readings of a large file and of one that is not mapped, with text held
// back up to a byte or more than the file holds, and a line or many more
// listed beyond it.
struct TLimitReading {
    const char* name;
    size_t hold;
    size_t list;
    bool mapped;
};

// The export's block at exactly the size of the text and a byte below:
// the same text or the same refusal as the whole list gives, whether the
// text was held, listed, bounded or counted before it was written.
TEST_F(StreamSearchTest, TextAtTheLimitOfTheBlockIsWrittenAndBeyondItRefused) {
    const TLimitReading readings[] = {
        {"held whole", 0, 0, true},
        {"held a byte, then listed", 1, 0, true},
        {"held a byte, listed a line, then bounded or counted", 1, 1, true},
        {"read, not mapped", 1, 1, false},
    };
    // Short lines of phones with every field on a line of its own give
    // more text than the lines they come from.
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) {
        lines.push_back(std::to_string(i % 5) + "*N****" + std::to_string(i % 8) +
                        "**302*555*0101*302*555*0199**1*");
    }
    dir_.writeDatabase(lines);
    const TSearch lineBreaks{"line breaks", 0,     0x01, {0, 1, 2, 3, 4}, 0, {}, {}, {}, {},
                             0x1F,          "nnnn"};
    for (const TSearch& s : {kSearches[0], kSearches[16], lineBreaks}) {
        SCOPED_TRACE(s.name);
        const std::string path = search(s);
        wholeList(path);
        // The block that the text of the whole list takes.
        const int64_t size = getSizeOfClipboardData();
        const int64_t block = size + size / 10;
        for (const int64_t limit : {block - 1, block, 4 * block}) {
            SCOPED_TRACE(limit);
            setExportBlockLimit(limit);
            const TOutcome whole = wholeListText(path);
            ASSERT_FALSE(whole.messages.empty());
            EXPECT_EQ(whole.messages[0] == "Not enough memory!", limit < block);
            for (const TLimitReading& r : readings) {
                SCOPED_TRACE(r.name);
                parallel::setThreadCount(3);
                setLoaderReading(701, r.mapped);
                setTextBlocks(701, 97, r.hold, r.list);
                TKeptText output;
                expectSame(whole, streamedText(path, output));
                EXPECT_EQ(output.writes == 0, limit < block);
            }
        }
    }
    setExportBlockLimit(0);
    useDefaultReading();
}

// Writes a record as its name and city, after a head.
class TNameWriter : public TRecordWriter {
  public:
    std::string head() const override { return "name,city\r\n"; }
    void append(const rec* r, std::string& out) const override {
        out += std::string(r->name) + "," + r->city + "\r\n";
    }
};

// The records in a file format: the same text and count as when they are
// written from the records found, the head alone when none is found.
TEST_F(StreamSearchTest, RecordsOfEverySearchHoweverTheFileIsRead) {
    const TNameWriter writer;
    for (const TReading& r : kReadings) {
        SCOPED_TRACE(r.name);
        useReading(r);
        for (const TSearch& s : kSearches) {
            SCOPED_TRACE(s.name);
            const std::string path = search(s);
            startUp();
            initializeSearchParameters();
            std::string expected;
            const int32_t count = streamSavedSearch(path.c_str(), nullptr, [&] {
                expected = writer.head();
                int32_t n = 0;
                for (const rec* k = selectedRecordList; k; k = k->nextSelected, ++n)
                    writer.append(k, expected);
                return n;
            });
            startUp();
            initializeSearchParameters();
            TRecordingHost host;
            TKeptText output;
            EXPECT_EQ(streamSavedSearchRecords(path.c_str(), writer, output), count);
            EXPECT_EQ(output.text, expected);
            EXPECT_EQ(output.finishes, 1);
            EXPECT_TRUE(host.messages.empty());
        }
    }
    useDefaultReading();
}

TEST_F(ShippedStreamSearchTest, TextOfSamplesAndSearchesOnAGeneratedDatabase) {
    startUp();
    gendata::generateDatabase(gendata::kDefaultSeed, 30000);
    ASSERT_EQ(writeDatabase(), 1);
    // The last entry has windows of 300 * 1024 = 307200 bytes and blocks of 4000, so the file of
    // 30000 records is divided into several windows with many blocks each.
    const TReading readings[] = {
        {"defaults", 0, 0, 0},
        {"one thread", 1, 0, 0},
        {"eight threads, small windows and blocks", 8, size_t(300) << 10, 4000},
    };
    for (const TReading& r : readings) {
        SCOPED_TRACE(r.name);
        useReading(r);
        for (const std::string& sample : samples())
            expectSameText(sample);
        for (const TSearch& s : kSearches) {
            SCOPED_TRACE(s.name);
            dir_.write("s.tbs", searchText(s));
            expectSameText(dir_.file("s.tbs"));
        }
    }
    useDefaultReading();
}

} // namespace
