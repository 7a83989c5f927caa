// The Python sample of docs/file-formats.md run against the program: it
// must read a database to the same records, field by field, as the program
// loads, tolerated bytes included, and write the lines the program writes.
// The document's example export line must be one the shipped samples give.
#include "base/charset.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of the first fenced block of the language after the heading.
std::string codeBlockAfter(const std::string& document, const std::string& heading,
                           const std::string& fence) {
    size_t at = document.find(heading);
    if (at == std::string::npos)
        return "";
    size_t start = document.find(fence + "\n", at);
    if (start == std::string::npos)
        return "";
    start += fence.size() + 1;
    size_t end = document.find("\n```", start);
    return end == std::string::npos ? "" : document.substr(start, end - start + 1);
}

// Runs a shell command; its standard output, and whether it exited with 0.
bool run(const std::string& command, std::string& out) {
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// The records the program loaded, each as the sample prints it: the 15
// fields tab-separated, the texts in UTF-8.
std::vector<std::string> loadedRecords() {
    std::vector<std::string> lines;
    for (const rec* r = recordList; r; r = r->next) {
        const std::string texts[] = {r->name,    r->address1,  r->address2,    r->city,
                                     r->zip,     r->phoneArea, r->phonePrefix, r->phoneNumber,
                                     r->faxArea, r->faxPrefix, r->faxNumber,   r->contact};
        std::string line = std::to_string(r->businessType);
        for (size_t i = 0; i < std::size(texts); ++i) {
            line += '\t';
            line += windowsToUtf8(texts[i].c_str());
            if (i == 3)
                line += '\t' + std::to_string(r->state);
        }
        line += '\t' + std::to_string(r->musicTypes);
        lines.push_back(line);
    }
    return lines;
}

// The unscrambled line of the 15 fields, each followed by its separator.
std::string fields(const std::vector<std::string>& texts) {
    std::string line;
    for (const std::string& text : texts)
        line += text + "*";
    return line;
}

// A database that holds every kind of byte the reader tolerates: each line
// scrambled, then its raw line end.
std::string toleratedBytes() {
    using namespace std::string_literals;
    const std::string longName(600, 'N');
    const struct {
        std::string plain;
        const char* end;
    } lines[] = {
        // Code page 1252, one of its unassigned bytes, a tab and a control
        // character in the texts.
        {fields({"1", "Caf\xe9 \x80uro \x81", "1 Main\tSt", "", "Dover", "3", "19901", "302", "555",
                 "0101", "", "", "", "Ann\x01", "1"}),
         "\r\n"},
        // A line feed alone ends a line; empty lines are skipped.
        {fields({"2", "Line Feed Only", "3 Elm", "", "Dover", "7", "00000", "", "", "", "", "", "",
                 "", "2"}),
         "\n"},
        {"", "\r\n"},
        {"", "\n"},
        // A carriage return inside the line is a character of it (it
        // unscrambles to 12h); what follows the 15th separator is ignored.
        {fields(
             {"3", "Return \x12 Inside", "", "", "", "-1", "", "", "", "", "", "", "", "", "0"}) +
             "extra*more*",
         "\r\n"},
        // A byte that unscrambles to NUL ends the line in its name.
        {fields({"4", "Cut Here\0Gone"s, "1 Rd", "", "Hill", "4", "1", "2", "3", "4", "5", "6", "7",
                 "8", "9"}),
         "\r\n"},
        // A line whose first byte unscrambles to NUL is no record.
        {"\0"s + "5*Skipped*", "\r\n"},
        // Too long: the line is read to 498 characters.
        {fields({"6", longName, "addr", "", "city", "5", "zip", "", "", "", "", "", "", "", "16"}),
         "\r\n"},
        // Missing separators: the fields it lacks are empty or none.
        {"7*Short", "\r\n"},
        // Texts cut to their widths; a type outside the table kept; music
        // types written unsigned.
        {fields({"25", "Wide", "a", "", "A City Name Longer Than Its Field", "+5", "12345678901234",
                 "1234", "5678", "90123", "1234", "5678", "90123", "Contact", "4294967295"}),
         "\r\n"},
        // Numbers with white space, signs and text after the digits, out of
        // range, too long to be read.
        {fields({" -3", "Neg", "", "", "", "99", "", "", "", "", "", "", "", "", "\t 12x"}),
         "\r\n"},
        {fields({"40000", "Big Type", "", "", "", "-2", "", "", "", "", "", "", "", "", "abc"}),
         "\r\n"},
        {fields({"\v\f 11", "Spaces", "", "", "", "+50", "", "", "", "", "", "", "", "",
                 std::string(23, ' ') + "5"}),
         "\r\n"},
        {fields({"x", "Signed", "", "", "", " 0", "", "", "", "", "", "", "", "", "2147483648"}),
         "\r\n"},
        // The end-of-file byte (it unscrambles from 1Fh) ends the file, here
        // in the middle of a line.
        {fields({"8", "Last", "", "", "", "1", "", "", "", "", "", "", "", "", "3"}), "\r\n"},
        {"9*Cut By The End*\x1f"s + "*****1*********3*", "\r\n"},
        {fields({"10", "After The End", "", "", "", "1", "", "", "", "", "", "", "", "", "3"}), ""},
    };
    std::string bytes;
    for (const auto& line : lines)
        bytes += scramble(line.plain) + line.end;
    return bytes;
}

class FileFormatsSample : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const std::string document = readText(TOURBOOK_SOURCE_DIR "/docs/file-formats.md");
        sample_ = codeBlockAfter(document, "### Unscrambling in Python", "```python");
        ASSERT_NE(sample_, "") << "no Python block under \"Unscrambling in Python\"";
        dir_.write("sample.py", sample_);
    }
    std::string sample_;
    TDataDir dir_;
};

TEST_P(FileFormatsSample, ReadsAndWritesTheRecordsAsTheProgramDoes) {
    const std::string database = GetParam();
    dir_.write("data.tbk", database == "shipped" ? readText(TOURBOOK_SOURCE_DIR "/data/data.tbk")
                                                 : toleratedBytes());
    ASSERT_EQ(readDatabase(), 1);
    const std::vector<std::string> expected = loadedRecords();
    ASSERT_FALSE(expected.empty());

    const std::string python = "cd '" + dir_.path() + "' && PYTHONIOENCODING=utf-8 python3 ";
    std::string printed;
    ASSERT_TRUE(run(python + "sample.py data.tbk", printed)) << printed;
    const std::vector<std::string> got = splitLines(printed);
    ASSERT_EQ(got.size(), expected.size()) << printed;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "record " << i;

    // The sample's scramble gives the bytes the program writes for the
    // records it read.
    std::string ignored;
    ASSERT_TRUE(run(python +
                        "-c 'import sample; open(\"sample.tbk\", \"wb\").write(b\"\\r\\n\".join("
                        "sample.scramble(r) for r in sample.records(\"data.tbk\")))' 2>&1",
                    ignored))
        << ignored;
    ASSERT_EQ(writeDatabase(), 1);
    EXPECT_EQ(dir_.read("sample.tbk"), dir_.read("data.tbk"));
}

INSTANTIATE_TEST_SUITE_P(Databases, FileFormatsSample,
                         ::testing::Values("shipped", "tolerated bytes"), [](const auto& info) {
                             return std::string(info.param) == "shipped" ? "Shipped"
                                                                         : "ToleratedBytes";
                         });

// The lines shown under "It exports lines such as" or "exports 51 lines such
// as" are lines that tourbook-export gives for that sample.
TEST(FileFormatsDocument, TheExampleExportLinesAreOnesTheSampleGives) {
    const std::string document = readText(TOURBOOK_SOURCE_DIR "/docs/file-formats.md");
    size_t at = document.find("lines such as\n\n");
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> shown;
    for (const std::string& line : splitLines(document.substr(at + 15))) {
        if (line.rfind("    ", 0) != 0)
            break;
        shown.push_back(line.substr(4) + "\r");
    }
    ASSERT_FALSE(shown.empty());
    std::string exported;
    ASSERT_TRUE(run(TOURBOOK_BINARY_DIR "/tools/tourbook-export -C " TOURBOOK_SOURCE_DIR
                                        "/data " TOURBOOK_SOURCE_DIR
                                        "/data/samples/clubs-rock.tbs 2>/dev/null",
                    exported));
    const std::vector<std::string> lines = splitLines(exported);
    for (const std::string& line : shown)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

} // namespace
