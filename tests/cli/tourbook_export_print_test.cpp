// tourbook-export's printed formats: the PDF files of labels, envelopes,
// letters and the list, read back with pdftotext -bbox-layout (the place
// of every word on its page), made with no display at all; and the
// arguments they refuse.
#include "formats/labelcatalogue.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each printing test exports 64 generated clubs to a PDF, has pdftotext turn it into words with
// their boxes, and checks where those words lie on the page. run() starts both the exporter and
// the Poppler tools, readPdf() builds the pages, and linesIn() joins the words of a region into
// lines that can be compared with text. Positions are in points, measured from the top left corner
// with y growing downwards. The fixture's print() is for exports that must succeed; refused
// arguments go straight through runExport(), since no PDF comes of them. The sheet listing is
// tested apart from the fixture because it needs no database.
struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    // The offset is shared with the child that wrote the file and stands at its end, so it has to
    // go back to the start first.
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// This folder is given to the program in its environment and is also part of the path expected in
// the sheet listing.
const std::string kTemplates = TOURBOOK_SOURCE_DIR "/tests/formats/data";

// Runs a program with the arguments, without a display or a Qt platform
// in its environment; the label templates are the tests' own.
TRun run(const std::string& exe, const std::vector<std::string>& args) {
    char outName[] = "/tmp/tb-print-out-XXXXXX";
    char errName[] = "/tmp/tb-print-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // These changes come after the fork, so they touch the child's environment and leave the
        // test program's own as it was.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        setenv("TOURBOOK_LABEL_TEMPLATES", kTemplates.c_str(), 1);
        std::vector<std::string> copy = args;
        // execvp takes non-const pointers but does not change the strings, which makes the cast
        // harmless.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // A name with a slash is run as a path, which suits the exporter; a bare name such as
        // pdftotext is looked up in PATH.
        execvp(exe.c_str(), argv.data());
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    TRun r;
    // A program ended by a signal keeps the status -1, which equals none of the expected values.
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.out = slurp(out);
    r.err = slurp(err);
    close(out);
    close(err);
    unlink(outName);
    unlink(errName);
    return r;
}

TRun runExport(const std::vector<std::string>& args) {
    return run(TOURBOOK_BINARY_DIR "/tools/tourbook-export", args);
}

bool havePoppler() {
    // The shell gives a nonzero status for a command it cannot find, so a missing program simply
    // counts as false.
    return std::system("pdftotext -v >/dev/null 2>&1") == 0;
}

struct TWord {
    double x0, y0, x1, y1;
    std::string text;
};

struct TPage {
    double width = 0;
    double height = 0;
    std::vector<TWord> words;
};

// Finds name=" as plain text and skips the name and those two characters; atof then stops at the
// closing quote. For width="612.0" it skips 5 + 2 characters and gives 612. A missing attribute
// gives -1. The first match counts, so the name must not be the end of an earlier attribute's name
// in the same tag.
double attribute(const std::string& tag, const char* name) {
    const size_t at = tag.find(std::string(name) + "=\"");
    return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + std::strlen(name) + 2);
}

std::string unescape(std::string text) {
    // The ampersand comes last: text written as &amp;lt; has to end as &lt;, and decoding the
    // ampersand first would turn it into a bare less-than sign.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, std::strlen(from), to);
    }
    return text;
}

// The pages of a PDF file with the box of every word, from pdftotext.
std::vector<TPage> readPdf(const std::string& pdf) {
    const TRun r = run("pdftotext", {"-bbox-layout", pdf, "-"});
    // The function returns a value, so it cannot use ASSERT. After a failure the caller goes on
    // with the pages that were found, and the page counts asserted by the tests stop them before
    // they index too far.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<TPage> pages;
    const std::string& xml = r.out;
    // Walks from one tag to the next and reacts to just two kinds. A page tag opens a new page,
    // and each word goes to the page opened last, so the order of the output decides where a word
    // belongs.
    for (size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
        const size_t end = xml.find('>', at);
        const std::string tag = xml.substr(at, end - at + 1);
        if (tag.starts_with("<page ")) {
            pages.push_back({attribute(tag, "width"), attribute(tag, "height"), {}});
        } else if (tag.starts_with("<word ") && !pages.empty()) {
            const size_t close = xml.find("</word>", end);
            pages.back().words.push_back({attribute(tag, "xMin"), attribute(tag, "yMin"),
                                          attribute(tag, "xMax"), attribute(tag, "yMax"),
                                          unescape(xml.substr(end + 1, close - end - 1))});
        }
    }
    return pages;
}

// The words of a page that lie in a box, joined into lines: words of one
// top are one line, left to right, lines top to bottom.
struct TLine {
    double top;
    double bottom;
    std::string text;
};

std::vector<TLine> linesIn(const TPage& page, double x0, double y0, double x1, double y1) {
    std::map<long, std::vector<const TWord*>> rows;
    for (const TWord& w : page.words) {
        // A word belongs to the box that holds its top left corner, even if it runs out on the
        // right or below. The right and lower edges are left out, so two boxes side by side never
        // both claim a word.
        if (w.x0 >= x0 && w.x0 < x1 && w.y0 >= y0 && w.y0 < y1)
            rows[std::lround(w.y0 * 100)].push_back(&w);
    }
    std::vector<TLine> lines;
    for (auto& [top, words] : rows) {
        std::sort(words.begin(), words.end(),
                  [](const TWord* a, const TWord* b) { return a->x0 < b->x0; });
        // The height of a line is that of its leftmost word, and the label test measures the font
        // size by it.
        TLine line{words.front()->y0, words.front()->y1, {}};
        for (const TWord* w : words)
            line.text += (line.text.empty() ? "" : " ") + w->text;
        lines.push_back(line);
    }
    return lines;
}

std::vector<TLine> allLines(const TPage& page) {
    // The extra point on every side also takes in words that start exactly on an edge or slightly
    // beyond it.
    return linesIn(page, -1, -1, page.width + 1, page.height + 1);
}

// Enough records to pass the end of a page: with two labels skipped, 64 clubs take 66 places,
// which is three sheets of 30. The list needs at least two pages as well.
const int kClubs = 64;
const char* const kLongName = "The Exceedingly Long Named Jazz Club Of The North";

// Clubs (business type 1) with every field group.
const char* const kClubsSearch = "0\r\n1\r\n31\r\nc\r\nc\r\nc\r\nc\r\n"
                                 "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n0\r\n";

class ExportPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp returns from it at once and keeps the test body from running, so no test
        // meets a missing database.
        if (!havePoppler())
            GTEST_SKIP() << "pdftotext is missing (install poppler-utils)";
        // kClubs clubs: the first with characters outside ASCII, the second
        // with an address 2, the third with a long name, the fifth with
        // letters that fonts join; and one bar, which the search leaves out.
        std::vector<std::string> lines;
        for (int i = 1; i <= kClubs; ++i) {
            std::string name = "Club " + std::to_string(i);
            std::string address2;
            if (i == 1)
                name = "Caf\xe9 \x80uro";
            if (i == 2)
                address2 = "Suite 4";
            if (i == 3)
                name = kLongName;
            if (i == 5)
                name = "Coffee Office";
            // The four asterisks after 0101 enclose three empty fax fields. Apart from the special
            // cases above, all clubs differ only in their number, which is how the tests tell the
            // order of the records.
            lines.push_back("1*" + name + "*" + std::to_string(i) + " Main St*" + address2 +
                            "*Dover*7*01990*302*555*0101****Ann Lee*1*");
        }
        lines.push_back("2*Green Bar*3 Elm**Dover*7*00000********2*");
        dir_.writeDatabase(lines);
        dir_.write("clubs.tbs", kClubsSearch);
    }

    std::vector<std::string> args(std::vector<std::string> options) const {
        std::vector<std::string> all{"-C", dir_.path()};
        all.insert(all.end(), options.begin(), options.end());
        all.push_back(dir_.file("clubs.tbs"));
        return all;
    }

    // The name of club i as it must appear in the PDF, in UTF-8 where SetUp writes single bytes.
    // The special cases here mirror those in SetUp and have to change with them.
    std::string name(int i) const {
        if (i == 1)
            return "Caf\xc3\xa9 \xe2\x82\xacuro";
        if (i == 5)
            return "Coffee Office";
        return i == 3 ? kLongName : "Club " + std::to_string(i);
    }

    // Runs the export to out.pdf and reads it back.
    std::vector<TPage> print(std::vector<std::string> options) {
        // Each call writes the same file in the test's folder, so a second print replaces the
        // first, and the last PDF stays there for other tools to read.
        const std::string pdf = dir_.file("out.pdf");
        options.push_back("--output");
        options.push_back(pdf);
        const TRun r = runExport(args(options));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "tourbook-export: Wrote " + std::to_string(kClubs) + " records\n");
        return readPdf(pdf);
    }

    TDataDir dir_;
};

} // namespace

TEST_F(ExportPrint, LabelsLieInsideTheirLabelsInRecordOrder) {
    const std::vector<TPage> pages =
        print({"--format", "labels", "--sheet", "Avery 5160", "--start", "3", "--contact"});
    const std::vector<TLabelSheet> sheets = builtInLabelSheets();
    const TLabelSheet& sheet = *findLabelSheet(sheets, "5160");
    // Rounds up to whole sheets: (64 + 2 + 29) / 30 is 95 / 30, so 3. The 2 stands for the labels
    // skipped by starting at label 3.
    ASSERT_EQ(pages.size(), static_cast<size_t>((kClubs + 2 + 29) / 30));
    const TLabelGrid& g = sheet.grids.front();
    size_t words = 0;
    double normalHeight = 0;
    for (int i = 1; i <= kClubs; ++i) {
        SCOPED_TRACE(i);
        // Slots count from 0, so club 1 lies in slot 2, the third label. Club 64 has slot 65: page
        // index 2, slot 5 on that page, therefore column 2 and row 1. Labels fill a row of three
        // before moving down.
        const int slot = i + 1;
        const TPage& page = pages[static_cast<size_t>(slot / 30)];
        EXPECT_NEAR(page.width, 612, 0.01);
        const int column = slot % 30 % 3;
        const int row = slot % 30 / 3;
        const double left = g.x0 + column * g.dx;
        const double top = g.y0 + row * g.dy;
        const std::vector<TLine> lines =
            linesIn(page, left, top, left + sheet.labelWidth, top + sheet.labelHeight);
        std::vector<std::string> texts;
        for (const TLine& line : lines)
            texts.push_back(line.text);
        std::vector<std::string> expected{name(i), "Ann Lee", std::to_string(i) + " Main St",
                                          "Dover, A7 01990"};
        // Address 2 goes in after the name, the contact and the street, ahead of the city.
        if (i == 2)
            expected.insert(expected.begin() + 3, "Suite 4");
        EXPECT_EQ(texts, expected);
        // Each line follows the one before it with no gap: an empty
        // address 2 leaves no blank line.
        for (size_t l = 1; l < lines.size(); ++l)
            EXPECT_NEAR(lines[l].top, lines[l - 1].bottom, 0.05);
        // Club 4 has an ordinary name and serves as the measure for text at full size.
        if (i == 4)
            normalHeight = lines.front().bottom - lines.front().top;
        if (i == 3) {
            // A full-size line is 12 * 1.164 = 13.97 points high. The long name has to stay below
            // 95% of that, about 13.27, which shows that its text was made smaller to fit.
            EXPECT_LT(lines.front().bottom - lines.front().top, 0.95 * 12 * 1.164);
        }
    }
    EXPECT_NEAR(normalHeight, 12 * 1.164, 0.05);
    // Every word lies within its label less the margin.
    for (const TPage& page : pages) {
        for (const TWord& w : page.words) {
            ++words;
            // The label is worked out from the word's own position, so stray words are checked
            // too. A word just left of the grid is cut to column 0 and then fails the test against
            // the left margin.
            const int col = static_cast<int>((w.x0 - g.x0) / g.dx);
            const int row = static_cast<int>((w.y0 - g.y0) / g.dy);
            const double left = g.x0 + col * g.dx;
            const double top = g.y0 + row * g.dy;
            EXPECT_GE(w.x0, left + sheet.margin - 0.01) << w.text;
            EXPECT_LE(w.x1, left + sheet.labelWidth - sheet.margin + 0.01) << w.text;
            EXPECT_GE(w.y0, top + sheet.margin - 0.01) << w.text;
            EXPECT_LE(w.y1, top + sheet.labelHeight - sheet.margin + 0.01) << w.text;
        }
    }
    // An ordinary label has 10 words, so a floor of 8 per club shows that the loops above had real
    // words to check.
    EXPECT_GT(words, static_cast<size_t>(kClubs) * 8);

    // The face is embedded.
    const TRun fonts = run("pdffonts", {dir_.file("out.pdf")});
    const size_t face = fonts.out.find("DejaVuSans");
    ASSERT_NE(face, std::string::npos) << fonts.out;
    // name, type (2 words), encoding, emb, sub, uni, object (2 words).
    std::vector<std::string> fields;
    std::string field;
    // Splits the rest of the font's line at runs of spaces, beginning at the face name and not at
    // anything printed before it.
    for (const char c : fonts.out.substr(face, fonts.out.find('\n', face) - face)) {
        if (c != ' ') {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    // The line ends without a space, so the last field is still waiting here.
    fields.push_back(field);
    // The count guards the index below: a type of one word instead of two would shift the embedded
    // flag from position 4 to 3.
    ASSERT_EQ(fields.size(), 9u) << fonts.out;
    EXPECT_EQ(fields[4], "yes") << fonts.out;
}

TEST_F(ExportPrint, EnvelopesPutTheRecipientRightBelowTheMiddleAndTheSenderTopLeft) {
    dir_.write("from.txt", "Tourbook Agency\n9 Elm Rd\nNashville, TN 37201\n");
    const std::vector<TPage> pages = print(
        {"--format", "envelopes", "--envelope", "DL", "--return-address", dir_.file("from.txt")});
    ASSERT_EQ(pages.size(), static_cast<size_t>(kClubs));
    // Steps of 21 visit clubs 1, 22, 43 and 64, so the first and last envelopes are included and
    // clubs 2, 3 and 5 with their special fields are not.
    for (int i = 1; i <= kClubs; i += 21) {
        SCOPED_TRACE(i);
        const TPage& page = pages[static_cast<size_t>(i - 1)];
        // The PDF's page is a whole number of points.
        EXPECT_NEAR(page.width, 220 * 72 / 25.4, 0.5);
        EXPECT_NEAR(page.height, 110 * 72 / 25.4, 0.5);
        const double w = page.width;
        const double h = page.height;
        std::vector<std::string> sender;
        for (const TLine& line : linesIn(page, 0, 0, w / 2, h / 2))
            sender.push_back(line.text);
        EXPECT_EQ(sender,
                  (std::vector<std::string>{"Tourbook Agency", "9 Elm Rd", "Nashville, TN 37201"}));
        std::vector<std::string> recipient;
        // The box starts at 40% of the width and at the middle of the height, so an address
        // printed too far left or too high loses words here. There is no contact line because
        // --contact was not given.
        for (const TLine& line : linesIn(page, w * 0.4, h / 2, w, h))
            recipient.push_back(line.text);
        EXPECT_EQ(recipient, (std::vector<std::string>{name(i), std::to_string(i) + " Main St",
                                                       "Dover, A7 01990"}));
        // Sender and recipient have 8 words each, so 16 means that nothing is printed outside the
        // two boxes checked above.
        EXPECT_EQ(page.words.size(), 16u);
        for (const TWord& word : page.words) {
            EXPECT_GE(word.x0, 0);
            EXPECT_LE(word.x1, w);
            EXPECT_LE(word.y1, h);
        }
    }
}

TEST_F(ExportPrint, LettersFillThePlaceholdersOneLetterFromEachNewPage) {
    // The blank line between the two paragraphs has no words, so it leaves no entry in the lines
    // compared below.
    dir_.write("short.txt", "Dear {contact} of {name},\n\nwe play {city}, {state} soon.\n");
    std::vector<TPage> pages = print({"--format", "letters", "--template", dir_.file("short.txt")});
    ASSERT_EQ(pages.size(), static_cast<size_t>(kClubs));
    for (int i : {1, 2, kClubs}) {
        std::vector<std::string> texts;
        for (const TLine& line : allLines(pages[static_cast<size_t>(i - 1)])) {
            texts.push_back(line.text);
            // Text starts no higher than 72 points, one inch, from the top edge; the 0.01 allows
            // for rounding.
            EXPECT_GE(line.top, 72 - 0.01);
        }
        if (i != 3) {
            EXPECT_EQ(texts, (std::vector<std::string>{"Dear Ann Lee of " + name(i) + ",",
                                                       "we play Dover, A7 soon."}));
        }
    }
    // A letter longer than a page goes on over the next pages; the next
    // letter starts on a page of its own.
    std::string long_letter = "{name}\n";
    // With the name this makes 81 lines, more than one page holds but fewer than three pages need,
    // hence the 2 * kClubs pages.
    for (int i = 0; i < 80; ++i)
        long_letter += "Line " + std::to_string(i) + " of the letter.\n";
    dir_.write("long.txt", long_letter);
    pages = print({"--format", "letters", "--template", dir_.file("long.txt")});
    ASSERT_EQ(pages.size(), static_cast<size_t>(2 * kClubs));
    EXPECT_EQ(allLines(pages[0]).front().text, name(1));
    // Letter 1 takes pages 0 and 1, so letter 2 must open page 2, even though page 1 is not full.
    EXPECT_EQ(allLines(pages[2]).front().text, name(2));
    const std::vector<TLine> second = allLines(pages[1]);
    // Where the page breaks is left open: the second page may start with any numbered line, as
    // long as it ends with the last one.
    EXPECT_TRUE(second.front().text.starts_with("Line ")) << second.front().text;
    EXPECT_EQ(second.back().text, "Line 79 of the letter.");
    for (const TPage& page : pages) {
        for (const TWord& w : page.words)
            EXPECT_LE(w.y1, page.height - 72 + 0.01) << w.text;
    }
}

TEST_F(ExportPrint, TheListRepeatsItsHeaderAndNumbersItsPages) {
    const std::vector<TPage> pages = print({"--format", "list"});
    // A repeated header can only be seen on a second page.
    ASSERT_GE(pages.size(), 2u);
    std::vector<std::string> names;
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<TLine> lines = allLines(pages[p]);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines.front().text.starts_with("Name Address City State ZIP Phone Fax Contact"))
            << lines.front().text;
        const std::string footer = lines.back().text;
        EXPECT_TRUE(footer.ends_with("Page " + std::to_string(p + 1) + " of " +
                                     std::to_string(pages.size())))
            << footer;
        // The first line is the header and the last the footer; what lies between are records. The
        // total of 64 below then shows that each record takes exactly one line, the long name
        // included.
        for (size_t l = 1; l + 1 < lines.size(); ++l)
            names.push_back(lines[l].text);
    }
    ASSERT_EQ(names.size(), static_cast<size_t>(kClubs));
    EXPECT_TRUE(names.front().starts_with(name(1) + " 1 Main St Dover A7 01990 (302) 555-0101"))
        << names.front();
    EXPECT_TRUE(names.back().starts_with(name(kClubs))) << names.back();
}

TEST_F(ExportPrint, WrongArgumentsAreRefusedBeforeAnythingIsWritten) {
    const std::string pdf = dir_.file("never.pdf");
    dir_.write("unknown.txt", "Dear {name}, {title}\n");
    // Each message is compared whole, together with the hint about --help, so a change of wording
    // in the program has to be made here too. The rows cover a missing file, sheet or template,
    // unknown names, options given with the wrong format, and start labels that are out of range
    // (31 of 30) or not a plain number (2x).
    struct Case {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--format", "labels", "--sheet", "5160"},
         "--format labels needs --output: a PDF is not written to a terminal or a pipe"},
        {{"--format", "list"},
         "--format list needs --output: a PDF is not written to a terminal or a pipe"},
        {{"--format", "labels", "--output", pdf},
         "--format labels needs --sheet (--sheets lists them)"},
        {{"--format", "labels", "--sheet", "9999", "--output", pdf},
         "No label sheet is named \"9999\"."},
        {{"--format", "labels", "--sheet", "5160", "--start", "31", "--output", pdf},
         "--start needs a label from 1 to 30 of Avery 5160, not 31"},
        {{"--format", "labels", "--sheet", "5160", "--start", "2x", "--output", pdf},
         "--start needs a label from 1 to 30 of Avery 5160, not 2x"},
        {{"--format", "csv", "--sheet", "5160"}, "--sheet needs --format labels"},
        {{"--format", "list", "--contact", "--output", pdf},
         "--contact needs --format labels or envelopes"},
        {{"--format", "labels", "--sheet", "5160", "--envelope", "DL", "--output", pdf},
         "--envelope needs --format envelopes"},
        {{"--format", "envelopes", "--envelope", "C4", "--output", pdf},
         "unknown envelope C4: give #10, DL or C5"},
        {{"--format", "letters", "--output", pdf}, "--format letters needs --template"},
        {{"--format", "letters", "--template", dir_.file("unknown.txt"), "--output", pdf},
         "the letter template has an unknown placeholder {title}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TRun r = runExport(args(c.options));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("tourbook-export: ") + c.message +
                             "\nTry 'tourbook-export --help' for more information.\n");
    }
    // Here --template is the last argument, so it has no value to take.
    const TRun bare = runExport({"-C", dir_.path(), dir_.file("clubs.tbs"), "--template"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(bare.err.starts_with("tourbook-export: --template needs a file\n")) << bare.err;
    // A file that cannot be read is named with the system's reason.
    const TRun missing = runExport(
        args({"--format", "letters", "--template", dir_.file("none.txt"), "--output", pdf}));
    EXPECT_EQ(missing.status, 2);
    // This message ends without the hint about --help, unlike the ones in the table.
    EXPECT_EQ(missing.err, "tourbook-export: cannot read the file of --template " +
                               dir_.file("none.txt") + ": No such file or directory\n");
    // A record that cannot fit is named, and nothing is made.
    const TRun tight =
        runExport(args({"--format", "labels", "--sheet", "5167", "--contact", "--output", pdf}));
    EXPECT_EQ(tight.status, 2);
    EXPECT_TRUE(tight.err.starts_with("tourbook-export: The record \"" + name(1) +
                                      "\" does not fit on a label of Avery 5167, even at 6 pt."))
        << tight.err;
    // Checked after all the refused runs, most of which were given this path.
    EXPECT_EQ(access(pdf.c_str(), F_OK), -1);
}

// A plain TEST without the fixture, so the listing is checked even where pdftotext is missing.
TEST(ExportSheets, ListsTheCatalogue) {
    const TRun r = runExport({"--sheets"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    // Takes the text up to each newline; anything after the last newline would not be counted.
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    // 12 built-in sheets come first, then 6 from the template file, so index 12 is the first one
    // read from it. The columns are separated by tabs: name, labels on a sheet, paper and source.
    ASSERT_EQ(lines.size(), 12u + 6u);
    EXPECT_EQ(lines[0], "Avery 5160\t30\tUS Letter 216 x 279 mm\tbuilt in");
    EXPECT_EQ(lines[11], "Avery 3422\t24\tA4 210 x 297 mm\tbuilt in");
    EXPECT_EQ(lines[12],
              "Acme 100\t30\tUS Letter 216 x 279 mm\t" + kTemplates + "/label-templates.xml");
    // --sheets stands alone, and a search file beside it is refused like any other wrong argument.
    EXPECT_EQ(runExport({"--sheets", "x.tbs"}).status, 2);
}
