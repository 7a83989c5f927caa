// Reading the database file: records, their order, and what the reader tolerates.
#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Fifteen fields, with a '*' after each, the last included: type, name, two address lines, city,
// state, zip, three phone parts, three fax parts, contact and musicTypes. The four separators
// after 0100 close the phone number and leave the three fax parts empty.
const char* const kLine =
    "1*The Example Club*12 Main St**Springfield*31*12345*555*555*0100****Bookings Desk*6*";

std::vector<rec*> records() {
    std::vector<rec*> v;
    for (rec* r = recordList; r; r = r->next)
        v.push_back(r);
    return v;
}

TEST(ReadRecord, ParsesEveryField) {
    TDataDir dir;
    dir.load();
    rec* r = readRecord(kLine);
    EXPECT_EQ(r->businessType, 1);
    EXPECT_STREQ(r->name, "The Example Club");
    EXPECT_STREQ(r->address1, "12 Main St");
    EXPECT_STREQ(r->address2, "");
    EXPECT_STREQ(r->city, "Springfield");
    EXPECT_EQ(r->state, 31);
    // The line has no region field. The reader looks it up from the state, so region depends on
    // the table in force when the line is read.
    EXPECT_EQ(r->region, statesToRegions[31]);
    EXPECT_STREQ(r->zip, "12345");
    EXPECT_STREQ(r->phoneArea, "555");
    EXPECT_STREQ(r->phonePrefix, "555");
    EXPECT_STREQ(r->phoneNumber, "0100");
    EXPECT_STREQ(r->faxArea, "");
    EXPECT_STREQ(r->faxNumber, "");
    EXPECT_STREQ(r->contact, "Bookings Desk");
    EXPECT_EQ(r->musicTypes, 6);
    EXPECT_EQ(r->next, nullptr);
    releaseRecord(r);
}

struct BadLine {
    const char* name;
    std::string line;
    int16_t businessType;
    int16_t state;
    int32_t musicTypes;
    std::string nameField;
    std::string cityField;
    std::string contactField;
};

TEST(ReadRecord, BadLinesKeepWhatCanBeKept) {
    TDataDir dir;
    dir.load();
    // A number may have blanks before it and junk behind it: "  3abc" gives 3 and " 12q" gives 12.
    // A field without a usable number gives -1 for type and state and 0 for musicTypes. 99999 does
    // not fit the int16_t type, so it becomes -1, while 4294967295 fits in 32 bits and is kept as
    // the bit pattern of -1. Texts are cut to their width less the terminator, so 70 letters leave
    // 49 in name, and the fields after them are still found.
    const BadLine cases[] = {
        {"fewer separators", "2*Short Name*1 Road", 2, -1, 0, "Short Name", "", ""},
        {"no separators", "garbage", -1, -1, 0, "", "", ""},
        {"empty numbers", "*N*a*b*c**z*1*2*3*4*5*6*who**", -1, -1, 0, "N", "c", "who"},
        {"non-numeric numbers", "x*N*a*b*c*yy*z*1*2*3*4*5*6*who*zz*", -1, -1, 0, "N", "c", "who"},
        {"leading blanks and trailing junk", "  3abc*N*a*b*c* 7x*z*1*2*3*4*5*6*who* 12q*", 3, 7, 12,
         "N", "c", "who"},
        {"state out of range", "1*N*a*b*c*" + std::to_string(kNumStates) + "*z*1*2*3*4*5*6*who*1*",
         1, -1, 1, "N", "c", "who"},
        {"state below -1", "1*N*a*b*c*-2*z*1*2*3*4*5*6*who*1*", 1, -1, 1, "N", "c", "who"},
        {"type out of range", "99999*N*a*b*c*5*z*1*2*3*4*5*6*who*1*", -1, 5, 1, "N", "c", "who"},
        {"texts longer than their fields",
         "1*" + std::string(70, 'n') + "*a*b*" + std::string(40, 'c') + "*5*" +
             std::string(20, 'z') + "*1*2*3*4*5*6*" + std::string(60, 'w') + "*1*",
         1, 5, 1, std::string(49, 'n'), std::string(24, 'c'), std::string(49, 'w')},
        {"bit 31 as negative", "1*N*a*b*c*5*z*1*2*3*4*5*6*who*-2147483648*", 1, 5,
         static_cast<int32_t>(0x80000000u), "N", "c", "who"},
        {"bit 31 unsigned", "1*N*a*b*c*5*z*1*2*3*4*5*6*who*4294967295*", 1, 5, -1, "N", "c", "who"},
        {"music out of range", "1*N*a*b*c*5*z*1*2*3*4*5*6*who*99999999999*", 1, 5, 0, "N", "c",
         "who"},
    };
    for (const auto& c : cases) {
        rec* r = readRecord(c.line.c_str());
        EXPECT_EQ(r->businessType, c.businessType) << c.name;
        EXPECT_EQ(r->state, c.state) << c.name;
        // A state of -1 must not be used as an index into statesToRegions, so it maps to region -1
        // directly.
        EXPECT_EQ(r->region, c.state < 0 ? -1 : statesToRegions[c.state]) << c.name;
        EXPECT_EQ(r->musicTypes, c.musicTypes) << c.name;
        EXPECT_EQ(r->name, c.nameField) << c.name;
        EXPECT_EQ(r->city, c.cityField) << c.name;
        EXPECT_EQ(r->contact, c.contactField) << c.name;
        releaseRecord(r);
    }
}

TEST(ReadDatabase, NoFileOrEmptyFileGivesEmptyLists) {
    TDataDir dir;
    dir.load();
    EXPECT_EQ(recordList, nullptr);
    EXPECT_EQ(selectedRecordList, nullptr);
    dir.write("data.tbk", "");
    readDatabase();
    EXPECT_EQ(recordList, nullptr);
    EXPECT_EQ(selectedRecordList, nullptr);
}

struct FileShape {
    const char* name;
    std::string bytes;
};

TEST(ReadDatabase, LineEndsEmptyLinesAndEndOfFileByte) {
    TDataDir dir;
    dir.load();
    const std::string a = scramble(recordLine(0, "Alpha", "", 1, 5));
    const std::string b = scramble(recordLine(1, "Beta", "", 2, 5));
    const std::string c = scramble(recordLine(2, "Gamma", "", 3, 5));
    // The record texts are scrambled, but line breaks and the end-of-file byte 0x1A are stored as
    // they are. The shapes have to yield the same three records; in the last one a fourth line
    // follows 0x1A, and it must not be read.
    const FileShape shapes[] = {
        {"CR LF, no final break", a + "\r\n" + b + "\r\n" + c},
        {"final CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n"},
        {"LF only", a + "\n" + b + "\n" + c + "\n"},
        {"empty lines in the middle", a + "\r\n\r\n\n" + b + "\r\n\r\n" + c},
        {"end-of-file byte", a + "\r\n" + b + "\r\n" + c + "\r\n\x1a" + a},
    };
    for (const auto& s : shapes) {
        dir.write("data.tbk", s.bytes);
        readDatabase();
        auto v = records();
        ASSERT_EQ(v.size(), 3u) << s.name;
        EXPECT_STREQ(v[0]->name, "Alpha") << s.name;
        EXPECT_STREQ(v[1]->name, "Beta") << s.name;
        EXPECT_STREQ(v[2]->name, "Gamma") << s.name;
        EXPECT_EQ(selectedRecordList, recordList);
        EXPECT_EQ(v[1]->nextSelected, v[2]);
    }
}

TEST(ReadDatabase, OverlongLineIsCutNotSplit) {
    TDataDir dir;
    dir.load();
    // The line is cut at kMaxLineLength characters, which falls inside the 600 letters. The name
    // then keeps 49 of them, and the separators behind the cut are never parsed, so city stays
    // empty. The rest of the line is skipped up to its break, which is why five lines give five
    // records.
    std::string longLine = "1*" + std::string(600, 'L') + "*a*b*c*5*z*1*2*3*4*5*6*who*1*";
    // Over-long lines at the end of a read block too.
    std::string big(3 << 20, 'x');
    dir.write("data.tbk", scramble(recordLine(0, "First", "", 1, 5)) + "\r\n" + scramble(longLine) +
                              "\r\n" + scramble(recordLine(0, "Last", "", 1, 5)) + "\r\n" +
                              scramble(big) + "\r\n" + scramble(recordLine(0, "After", "", 1, 5)));
    readDatabase();
    auto v = records();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_STREQ(v[0]->name, "First");
    EXPECT_EQ(std::string(v[1]->name), std::string(49, 'L'));
    EXPECT_STREQ(v[1]->city, "") << "the fields after the cut are lost, not read from the rest";
    EXPECT_STREQ(v[2]->name, "Last");
    EXPECT_EQ(v[3]->businessType, -1);
    EXPECT_STREQ(v[4]->name, "After");
}

TEST(ReadDatabase, CharacterUnscramblingToZeroEndsTheLine) {
    TDataDir dir;
    dir.load();
    // Adding scrambleOffset to zero gives this byte, so it unscrambles to a string terminator in
    // the middle of the line. The name before it is kept although no separator closes it, and the
    // fields behind it are lost.
    std::string raw = scramble("1*Cut") + std::string(1, static_cast<char>(scrambleOffset)) +
                      scramble("here*a*b*c*5*");
    dir.write("data.tbk", raw);
    readDatabase();
    ASSERT_NE(recordList, nullptr);
    EXPECT_STREQ(recordList->name, "Cut");
    EXPECT_STREQ(recordList->city, "");
}

// Builds a record in memory without going through the parser. initRecord leaves region alone, so
// it has to be set here together with state; otherwise a comparison with the reloaded record,
// whose region comes from its state, would fail.
rec* makeRecord(const char* name, int16_t state, int16_t type, int32_t music) {
    rec* r = allocateRecord();
    initRecord(r);
    COPY_FIELD(r->name, name);
    r->state = state;
    r->region = regionOfState(state);
    r->businessType = type;
    r->musicTypes = music;
    return r;
}

// Makes the records the database (records of the pool stay allocated
// until the fixture resets it).
void setRecords(const std::vector<rec*>& v) {
    // Each next is overwritten, so the vector's order becomes the list's order and links from an
    // earlier list are dropped. selectAll has to come last because it builds the selected list
    // from recordList.
    for (size_t i = 0; i < v.size(); ++i)
        v[i]->next = i + 1 < v.size() ? v[i + 1] : nullptr;
    recordList = v.empty() ? nullptr : v[0];
    selectAll();
}

TEST(WriteDatabase, RoundTripIsExact) {
    TDataDir dir;
    dir.load();
    // Bit 31 is set to show that musicTypes is written as a signed number: 0x80010001 is
    // 2147549185 unsigned, and less 4294967296 that is the -2147418111 expected in the file below.
    rec* full = makeRecord("Caf\xe9 Bleu", 50, 4, static_cast<int32_t>(0x80010001u));
    COPY_FIELD(full->address1, "1 Rue");
    COPY_FIELD(full->city, "Laramie");
    COPY_FIELD(full->zip, "82070-1234");
    COPY_FIELD(full->phoneArea, "307");
    COPY_FIELD(full->phonePrefix, "555");
    COPY_FIELD(full->phoneNumber, "0142");
    COPY_FIELD(full->faxPrefix, "555");
    COPY_FIELD(full->faxNumber, "0143");
    COPY_FIELD(full->contact, "J\xfcrgen \xff");
    rec* empty = makeRecord("", -1, -1, 0);
    rec* printable = makeRecord("", 0, 0, 1);
    std::string all;
    // The separator is left out because saving turns it into a space and the record could not come
    // back equal. That leaves 223 of the 224 characters from 0x20 to 0xFF, copied in pieces of up
    // to 49, the longest text a 50-byte field holds with its terminator.
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c != '*')
            all += static_cast<char>(c);
    }
    COPY_FIELD(printable->name, all.substr(0, 49).c_str());
    COPY_FIELD(printable->address1, all.substr(49, 49).c_str());
    COPY_FIELD(printable->address2, all.substr(98, 49).c_str());
    COPY_FIELD(printable->contact, all.substr(147, 49).c_str());
    COPY_FIELD(printable->address1, all.substr(196).c_str());
    setRecords({full, empty, printable});
    std::vector<rec> before;
    for (rec* r : records())
        before.push_back(*r);

    ASSERT_EQ(writeDatabase(), 1);
    std::string bytes = dir.read("data.tbk");
    EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n") << "no line break after the last record";
    // Three records need two breaks. The count would be higher if a stored character had been
    // scrambled to a line feed.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);
    // The first carriage return in the file is the first line's end, since no character of this
    // record scrambles to one. musicTypes, the last field, is closed by a separator as well.
    EXPECT_EQ(unscramble(bytes.substr(0, bytes.find('\r'))),
              "4*Caf\xe9 Bleu*1 Rue**Laramie*50*82070-1234*307*555*0142**555*0143*J\xfcrgen "
              "\xff*-2147418111*");

    readDatabase();
    auto after = records();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const rec& a = before[i];
        const rec& b = *after[i];
        EXPECT_STREQ(a.name, b.name) << i;
        EXPECT_STREQ(a.address1, b.address1) << i;
        EXPECT_STREQ(a.address2, b.address2) << i;
        EXPECT_STREQ(a.city, b.city) << i;
        EXPECT_EQ(a.state, b.state) << i;
        EXPECT_EQ(a.region, b.region) << i;
        EXPECT_STREQ(a.zip, b.zip) << i;
        EXPECT_STREQ(a.phoneArea, b.phoneArea) << i;
        EXPECT_STREQ(a.phonePrefix, b.phonePrefix) << i;
        EXPECT_STREQ(a.phoneNumber, b.phoneNumber) << i;
        EXPECT_STREQ(a.faxArea, b.faxArea) << i;
        EXPECT_STREQ(a.faxPrefix, b.faxPrefix) << i;
        EXPECT_STREQ(a.faxNumber, b.faxNumber) << i;
        EXPECT_EQ(a.businessType, b.businessType) << i;
        EXPECT_STREQ(a.contact, b.contact) << i;
        EXPECT_EQ(a.musicTypes, b.musicTypes) << i;
    }
    // Written again right after loading, the file is the same.
    ASSERT_EQ(writeDatabase(), 1);
    EXPECT_EQ(dir.read("data.tbk"), bytes);
}

TEST(WriteDatabase, SeparatorsAndControlCharactersCannotBreakTheLine) {
    TDataDir dir;
    dir.load();
    // The separator is saved as a space, or the rest of the name would move into address1 and
    // shift the fields after it. Carriage return, line feed and tab become other byte values when
    // scrambled, so the reader does not take them for line ends and unscrambling restores them.
    rec* r = makeRecord("A*B\r\nC\tD", 1, 1, 1);
    COPY_FIELD(r->city, "X*Y");
    setRecords({r});
    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    ASSERT_NE(recordList, nullptr);
    EXPECT_EQ(recordList->next, nullptr);
    // Only the separator cannot be stored; line ends and tabs inside a
    // field are kept as they are and do not end the line.
    EXPECT_STREQ(recordList->name, "A B\r\nC\tD");
    EXPECT_STREQ(recordList->city, "X Y");
    EXPECT_EQ(recordList->state, 1);
}

// The reader looks for line breaks and the end-of-file byte among the scrambled bytes, so no
// printable character may land on them. Since 0x12 scrambles to a carriage return, 0x0D, the
// offset is -5 modulo 256: a space, 0x20, becomes 0x1B, one above 0x1A, and 0xFF becomes 0xFA.
TEST(ScrambleOffset, NoPrintableCharacterScramblesToALineBreakOrEnd) {
    for (int c = 0x20; c <= 0xFF; ++c) {
        unsigned char s = static_cast<unsigned char>(c + scrambleOffset);
        EXPECT_TRUE(s != 0 && s != '\n' && s != '\r' && s != 0x1A) << c;
    }
}

// Runs writeDatabase in a child process that cannot finish the file; the
// old file must come through unchanged.
int writeInLimitedChild(bool ignoreSignal) {
    // Forking keeps the size limit and the signal setting out of the test process, while the child
    // still has a copy of the record list to save. SIGXFSZ ends a process by default; when it is
    // ignored, a write past the limit fails with an error instead.
    pid_t pid = fork();
    if (pid == 0) {
        if (ignoreSignal)
            std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit ends the child at once, without running exit handlers or flushing stdio buffers
        // copied from the parent, which could repeat the parent's output. Status 0 means that the
        // file was saved, 3 that writeDatabase reported a failure.
        _exit(writeDatabase() == 1 ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(WriteDatabase, FailedWriteLeavesTheOldFileIntact) {
    TDataDir dir;
    dir.load();
    std::vector<rec*> many;
    // Enough records to run over the limit: the saved list comes to nearly 16 KB, about 32 bytes a
    // line, against 4096 allowed.
    for (int i = 0; i < 500; ++i)
        many.push_back(makeRecord(("Business " + std::to_string(i)).c_str(), 3, 1, 1));
    setRecords(many);
    dir.writeDatabase({recordLine(0, "Old One", "", 1, 5), recordLine(0, "Old Two", "", 1, 5)});
    const std::string old = dir.read("data.tbk");

    int failed = writeInLimitedChild(true);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 3) << "the failure is reported";
    EXPECT_EQ(dir.read("data.tbk"), old);

    // A failed write cleans up its temporary file.
    int leftovers = 0;
    // rfind with position 0 tests for a prefix. The dot at the end of the prefix keeps the
    // database file itself out of the count.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        leftovers += e.path().filename().string().rfind("data.tbk.", 0) == 0;
    EXPECT_EQ(leftovers, 0);

    // The size limit's signal no longer ends the program mid-save: the
    // failure is reported as any other.
    int limited = writeInLimitedChild(false);
    ASSERT_TRUE(WIFEXITED(limited));
    EXPECT_EQ(WEXITSTATUS(limited), 3);
    EXPECT_EQ(dir.read("data.tbk"), old);

    // Permission bits do not stop root, so this part is skipped there. Without write permission on
    // the directory no new file can be created in it, and the save has to fail. The mode is put
    // back at once, since the save below needs it.
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0555);
        EXPECT_EQ(writeDatabase(), 0);
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(dir.read("data.tbk"), old);
    }
    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    EXPECT_EQ(records().size(), 500u);
}

TEST(WriteDatabase, UnwritableDirectoryFailsWithoutTouchingTheFile) {
    TDataDir dir;
    dir.load();
    setRecords({makeRecord("New", 1, 1, 1)});
    dir.writeDatabase({recordLine(0, "Old", "", 1, 5)});
    const std::string old = dir.read("data.tbk");
    // A directory standing where the temporary file's directory should be
    // writable: point the data directory at a path that does not exist.
    std::string missing = dir.path() + "/missing";
    setDataDirectory(missing);
    EXPECT_EQ(writeDatabase(), 0);
    setDataDirectory(dir.path());
    EXPECT_EQ(dir.read("data.tbk"), old);
}

TEST(SwitchRegionScheme, RegionsFollowTheSchemeAndComeBack) {
    TDataDir dir;
    dir.writeDatabase({recordLine(0, "A", "", 12, 1), recordLine(0, "B", "", -1, 1),
                       recordLine(0, "C", "", 50, 1)});
    dir.load();
    auto v = records();
    // v is taken once and its pointers are checked after each switch, so switchRegionScheme has to
    // set region inside the loaded records rather than wait for a reload. The checks expect a
    // state's number modulo 4 under scheme 0 and modulo 3 under scheme 1, and -1 under both for
    // state -1.
    EXPECT_EQ(v[0]->region, 12 % 4);
    EXPECT_EQ(v[1]->region, -1);
    switchRegionScheme(1);
    EXPECT_EQ(regionsToUse, 1);
    EXPECT_STREQ(regions[0], "Pacific");
    EXPECT_EQ(numRegions, 3);
    EXPECT_EQ(v[0]->region, 12 % 3);
    EXPECT_EQ(v[2]->region, 50 % 3);
    EXPECT_EQ(v[1]->region, -1);
    switchRegionScheme(0);
    EXPECT_STREQ(regions[0], "North");
    EXPECT_EQ(v[0]->region, 12 % 4);
    EXPECT_EQ(v[2]->region, 50 % 4);
}

TEST(Records, InitRecordAndSelectAll) {
    rec r;
    // Filling the record with 'x' leaves no text terminated and no number at its default, so the
    // checks pass only if initRecord sets them. region is the exception: it keeps the 7 given
    // here, and a caller has to set it.
    std::memset(&r, 'x', sizeof r);
    r.next = nullptr;
    r.region = 7;
    initRecord(&r);
    EXPECT_STREQ(r.name, "");
    EXPECT_STREQ(r.faxNumber, "");
    EXPECT_STREQ(r.contact, "");
    EXPECT_EQ(r.state, -1);
    EXPECT_EQ(r.businessType, -1);
    EXPECT_EQ(r.musicTypes, 0);
    EXPECT_EQ(r.region, 7);
    recordList = nullptr;
    selectAll();
    EXPECT_EQ(selectedRecordList, nullptr);
}

} // namespace

namespace {

// Turns a record into one line of text, so that two lists can be compared as strings and their
// records counted by line feeds. region and the link pointers are not part of it and need checks
// of their own.
std::string describeRecord(const rec* r) {
    return std::to_string(r->businessType) + "|" + r->name + "|" + r->address1 + "|" + r->address2 +
           "|" + r->city + "|" + std::to_string(r->state) + "|" + r->zip + "|" + r->phoneArea +
           r->phonePrefix + r->phoneNumber + "|" + r->faxArea + r->faxPrefix + r->faxNumber + "|" +
           r->contact + "|" + std::to_string(r->musicTypes) + "\n";
}

std::string describeAll() {
    std::string s;
    for (const rec* r = recordList; r; r = r->next)
        s += describeRecord(r);
    return s;
}

TEST(ReadDatabase, ParallelLoadingAndSavingGiveTheSameList) {
    TDataDir dir;
    dir.load();
    // Several megabytes of lines of every shape, so that the file is split
    // between threads and read in several blocks.
    std::string bytes;
    for (int i = 0; i < 60000; ++i) {
        std::string name = "Business " + std::to_string(i);
        switch (i % 7) {
        case 0:
            bytes += scramble(recordLine(i % 5, name, "City" + std::to_string(i % 13),
                                         i % kNumStates, i)) +
                     "\r\n";
            break;
        case 1:
            bytes += scramble(recordLine(1, name, "X", -1, 1)) + "\n";
            break;
        case 2:
            bytes += "\r\n\n"; // empty lines
            break;
        case 3:
            bytes += scramble("2*" + name + std::string(400 + i % 300, 'w') +
                              "*a*b*c*5*z*1*2*3*4*5*6*who*1*") +
                     "\r\n";
            break;
        default:
            bytes += scramble(recordLine(3, name, "Dover", 7, 0x10000)) + "\r\n";
        }
    }
    bytes += scramble(recordLine(0, "Last", "End", 50, 1));
    dir.write("data.tbk", bytes);
    parallel::setThreadCount(1);
    setLoaderReading();
    readDatabase();
    const std::string one = describeAll();
    parallel::setThreadCount(5);
    setLoaderReading(300 << 10);
    readDatabase();
    const std::string five = describeAll();
    // Saved in segments on several threads, the list reads back the same.
    ASSERT_EQ(writeDatabase(), 1);
    // The count drops to one only now, after the save has run with five threads, so that a plain
    // read checks what the threads wrote.
    parallel::setThreadCount(1);
    setLoaderReading();
    readDatabase();
    const std::string rewritten = describeAll();
    // Thread count and reading mode belong to the process, not to this test. They are put back so
    // that later tests do not inherit them.
    parallel::setThreadCount(0);
    setLoaderReading();
    // One turn in seven adds only empty lines. 60000 / 7 gives 8571 full groups with 3 turns left
    // over, and the third of these is an empty one too, which makes 8572. With the last record
    // added after the loop, 60000 - 8571 - 1 + 1 leaves 51429.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 60000 - 60000 / 7 - (60000 % 7 > 2) + 1);
    // The strings run to megabytes, so they are compared inside EXPECT_TRUE; EXPECT_EQ would print
    // both on a failure.
    EXPECT_TRUE(one == five) << "parallel loading changed the list";
    EXPECT_TRUE(one == rewritten) << "saving in segments changed the list";
    EXPECT_NE(one.find("|Last|"), std::string::npos);
}

// The records of a file as the plain line reader and readRecord give them,
// one line at a time: what the block loader must give wherever its blocks
// fall and however many threads it runs.
std::string describeLineByLine(const std::string& bytes) {
    TTextReader in(bytes.data(), bytes.size());
    std::string s;
    char line[kMaxLineLength + 1];
    while (readEncryptedString(in, line)) {
        // An empty line makes no record in the loader, so it must make none here. A line whose
        // first character unscrambles to zero looks the same and is skipped too.
        if (line[0] == '\0')
            continue;
        rec* r = readRecord(line);
        s += describeRecord(r);
        releaseRecord(r);
    }
    return s;
}

// Over-long lines whose kept part ends on a carriage return or just before
// one, the shapes in which a read-block boundary once cut a field short.
std::vector<std::string> longLines() {
    // The head is 497 characters long: 2 for the type and its separator, 488 for the name, 1
    // separator and 6 letters of address1. The character after it is the 498th, the last one kept,
    // so the shapes below can put a carriage return on either side of the cut.
    const std::string head = "1*" + std::string(488, 'n') + "*abcdef";
    const std::string cr = "\x12"; // scrambles to a carriage return
    return {
        head + cr + std::string(100, 'g') + "*",    // CR as the 498th character
        head + "x" + cr + std::string(50, 'g'),     // CR just after the kept part
        head + "x\r",                               // 498 characters and the line's own CR
        head + "xy\r",                              // 499 characters and its CR
        head + cr + cr + cr + "\x01\x06" + cr,      // the shape found by fuzzing
        "2*" + std::string(700, 'w') + "*a*b*c*5*", // the separators are past the cut
    };
}

TEST(ReadDatabase, RecordsDoNotDependOnWhereBlocksFall) {
    TDataDir dir;
    dir.load();
    for (const std::string& line : longLines()) {
        // The line's bytes as written: its own CR stays a line end.
        std::string raw = line;
        const bool ownCR = raw.back() == '\r';
        if (ownCR)
            raw.pop_back();
        const std::string body = scramble(raw) + (ownCR ? "\r" : "") + "\n" +
                                 scramble(recordLine(3, "After", "Dover", 7, 1));
        for (size_t block : {61u, 1024u}) {
            // Empty lines before it move the long line across every offset
            // of a block.
            for (size_t offset = 0; offset <= block; ++offset) {
                // A line feed alone makes no record but takes one byte, so each offset moves the
                // body by one against the block boundaries without changing the expected records.
                const std::string bytes = std::string(offset, '\n') + body;
                const std::string expected = describeLineByLine(bytes);
                dir.write("data.tbk", bytes);
                for (bool mapped : {true, false}) {
                    parallel::setThreadCount(1);
                    setLoaderReading(block, mapped);
                    ASSERT_EQ(readDatabase(), 1);
                    ASSERT_EQ(describeAll(), expected)
                        << "block " << block << " offset " << offset << " mapped " << mapped;
                }
            }
        }
    }
    parallel::setThreadCount(0);
    setLoaderReading();
    // The kept part ends on the decoded carriage return.
    rec* r = readRecord(longLines()[0].substr(0, kMaxLineLength).c_str());
    EXPECT_STREQ(r->address1, "abcdef\x12");
    releaseRecord(r);
}

TEST(ReadDatabase, RecordsDoNotDependOnTheNumberOfThreads) {
    TDataDir dir;
    dir.load();
    std::string bytes;
    const std::vector<std::string> odd = longLines();
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "Name " + std::to_string(i);
        // i / 11 numbers the odd lines, so the six shapes take turns: i = 0 takes the first, 11
        // the second and 66 the first again.
        if (i % 11 == 0) {
            bytes += scramble(odd[static_cast<size_t>(i / 11) % odd.size()]) + "\n";
        } else if (i % 11 == 1) {
            bytes += "\r\n\n";
        } else {
            bytes += scramble(recordLine(i % 5, name, "C", i % kNumStates, i)) + "\r\n";
        }
    }
    const std::string expected = describeLineByLine(bytes);
    dir.write("data.tbk", bytes);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        for (size_t block : {size_t(70000), size_t(1) << 20, size_t(0)}) {
            for (bool mapped : {true, false}) {
                parallel::setThreadCount(threads);
                setLoaderReading(block, mapped);
                ASSERT_EQ(readDatabase(), 1);
                EXPECT_TRUE(describeAll() == expected)
                    << threads << " threads, block " << block << " mapped " << mapped;
            }
        }
    }
    parallel::setThreadCount(0);
    setLoaderReading();
}

TEST(ReadDatabase, BusinessTypesOutsideTheTableAreKept) {
    TDataDir dir;
    dir.load();
    // A type only has to fit int16_t: both limits, 32767 and -32768, come back as they are,
    // whereas 99999 in the readRecord cases gives -1. Keeping unknown codes means that a load and
    // a save do not destroy them.
    const std::pair<const char*, int> cases[] = {
        {"25", 25}, {"-7", -7}, {"32767", 32767}, {"-32768", -32768}, {"-1", -1}, {"19", 19},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases)
        lines.push_back(std::string(c.first) + "*N*a*b*c*5*z*1*2*3*4*5*6*who*1*");
    dir.writeDatabase(lines);
    ASSERT_EQ(readDatabase(), 1);
    size_t i = 0;
    for (const rec* r = recordList; r; r = r->next, ++i)
        EXPECT_EQ(r->businessType, cases[i].second) << cases[i].first;
    EXPECT_EQ(i, std::size(cases));
    // Saved and read back, they are the same.
    ASSERT_EQ(writeDatabase(), 1);
    ASSERT_EQ(readDatabase(), 1);
    i = 0;
    for (const rec* r = recordList; r; r = r->next, ++i)
        EXPECT_EQ(r->businessType, cases[i].second) << cases[i].first << " after a save";
}

TEST(ReadDatabase, UnreadableFileIsReportedAndLeavesNoRecords) {
    TDataDir dir;
    dir.writeDatabase({recordLine(0, "Alpha", "", 1, 5)});
    dir.load();
    ASSERT_NE(recordList, nullptr);
    const std::string path = dir.file("data.tbk");

    // A directory in place of the file can be opened for reading but not read, so the failure
    // comes from the read step with EISDIR and not from the open.
    dir.remove("data.tbk");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    TFailure failure;
    EXPECT_EQ(readDatabase(&failure), 0);
    EXPECT_EQ(recordList, nullptr);
    EXPECT_EQ(selectedRecordList, nullptr);
    EXPECT_EQ(failure.step, "read");
    EXPECT_EQ(failure.path, path);
    EXPECT_EQ(failure.error, EISDIR);
    EXPECT_EQ(failure.message, "Could not read database file " + path + ": " +
                                   std::strerror(EISDIR) + ".\nAborting.");
    rmdir(path.c_str());

    // Root may open a file whatever its mode, so this runs for other users only. Mode 0 makes the
    // open itself fail, which gives step "open" and EACCES.
    if (geteuid() != 0) {
        dir.writeDatabase({recordLine(0, "Alpha", "", 1, 5)});
        chmod(path.c_str(), 0);
        failure = TFailure{};
        EXPECT_EQ(readDatabase(&failure), 0);
        EXPECT_EQ(failure.step, "open");
        EXPECT_EQ(failure.error, EACCES);
        EXPECT_EQ(recordList, nullptr);
        chmod(path.c_str(), 0644);
        dir.remove("data.tbk");
    }
    // A missing file is an empty database, not a failure.
    failure = TFailure{};
    EXPECT_EQ(readDatabase(&failure), 1);
    EXPECT_EQ(failure.error, 0);
    EXPECT_EQ(recordList, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature. The
// use of __has_feature sits in an inner #if because a compiler without it could not parse the
// expression.
#define TOURBOOK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOURBOOK_ASAN 1
#endif
#endif

// Runs load in a child process whose address space may grow by extra bytes
// only; returns the child's wait status.
[[maybe_unused]] int loadInLimitedChild(size_t extra, int (*load)()) {
    // The first number in statm is the size of the address space in pages. The child inherits that
    // space, test data included, so the limit has to be this size plus extra. With 50000 pages of
    // 4096 bytes and 256 MB extra it is 204800000 + 268435456 = 473235456 bytes. If statm cannot
    // be read, pages stays 0 and the limit is extra alone.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{now + extra, now + extra};
        setrlimit(RLIMIT_AS, &limit);
        _exit(load());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(ReadDatabase, MemoryIsTakenForRecordsNotLineFeeds) {
#ifdef TOURBOOK_ASAN
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    TDataDir dir;
    dir.load();
    // 20 million empty lines once asked for a record each, about 6 GB.
    dir.write("data.tbk", std::string(20 << 20, '\n') + "\r\n\r\n");
    // The child may take 256 MB more, a small part of what a record for each line feed would need.
    // It answers 0 only when the load succeeds with an empty list.
    int status = loadInLimitedChild(
        size_t(256) << 20, [] { return readDatabase() == 1 && recordList == nullptr ? 0 : 1; });
    ASSERT_TRUE(WIFEXITED(status)) << "the loader ran out of memory";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Three million records that truly do not fit are reported, not fatal.
    std::string many;
    // A one-letter line makes a record, so a file of 6 MB asks for three million. 256 MB shared
    // among them is 89 bytes each, less than name and address1 alone take at 50 bytes apiece.
    for (int i = 0; i < 3000000; ++i)
        many += scramble("x") + "\n";
    dir.write("data.tbk", many);
    status = loadInLimitedChild(size_t(256) << 20, [] {
        TFailure failure;
        // The codes tell the outcomes apart: 1 for a load that succeeded or left records behind, 2
        // for a failure reported with another error or step. An uncaught allocation exception
        // would abort the child, and WIFEXITED would be false.
        if (readDatabase(&failure) != 0 || recordList != nullptr)
            return 1;
        return failure.error == ENOMEM && failure.step == "read" ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "an allocation failure ended the loader";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// The malformed inputs of the fuzz corpus, scrambled into database files
// as the database fuzz target does.
std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TOURBOOK_SOURCE_DIR) +
                                                                 "/fuzz/corpus/database_fuzz")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char& c : bytes) {
            // Line breaks are left unscrambled, so the corpus text keeps its division into lines.
            // The sum is cut back to one byte and so wraps modulo 256.
            if (c != '\n' && c != '\r')
                c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
        }
        files.push_back(bytes);
    }
    return files;
}

// A file of many of the pieces that the threads take in turn, its lines
// of every length up to past the longest kept, numbers of every kind and a
// character that ends its line at every place of a sixteen-byte chunk: the
// same records on one thread and on several, mapped and read.
TEST(ReadDatabase, ManyPiecesOnManyThreadsGiveTheRecordsLineByLine) {
    TDataDir dir;
    dir.load();
    const char* const numbers[] = {"7", "-1", "+3", " 12", "99999999999", "-", "4x", "", "0012"};
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t(3) << 20); ++i) {
        std::string line = recordLine(i % 7, std::string(static_cast<size_t>(i % 60), 'n'),
                                      "C" + std::to_string(i), i % kNumStates, 37L * i);
        // The type is swapped for one of nine spellings, and the letters added next, up to 519 of
        // them, take some lines past the kept length. The cycles differ in length, so the
        // combinations keep changing.
        line.replace(0, line.find('*'), numbers[i % 9]);
        line += std::string(static_cast<size_t>(i % 520), static_cast<char>('a' + i % 26));
        std::string scrambled = scramble(line);
        // The place of the zero moves on by one with every thirteenth line: i = 0 puts it first,
        // which leaves an empty line and no record, i = 13 second, i = 26 third. The remainder
        // keeps it inside short lines.
        if (i % 13 == 0) {
            // Unscrambles to a zero byte.
            scrambled[static_cast<size_t>(i / 13) % scrambled.size()] =
                static_cast<char>(scrambleOffset);
        }
        bytes += scrambled + (i % 3 ? "\r\n" : "\n");
    }
    const std::string expected = describeLineByLine(bytes);
    dir.write("data.tbk", bytes);
    for (unsigned threads : {1u, 3u, 8u}) {
        for (bool mapped : {true, false}) {
            parallel::setThreadCount(threads);
            setLoaderReading(0, mapped);
            ASSERT_EQ(readDatabase(), 1);
            EXPECT_TRUE(describeAll() == expected) << threads << " threads, mapped " << mapped;
        }
    }
    parallel::setThreadCount(0);
    setLoaderReading();
}

// Lines of the common form: every number spelling in each number field,
// texts at and past the edges of sixteen-byte chunks and of their fields'
// widths, and lines of fourteen to sixteen separators and of the longest
// kept length.
std::vector<std::string> commonLineShapes() {
    // The spellings sit around limits where a number reader can go wrong: eight and nine digits,
    // the ends of int16_t and of 32 bits, a sign without digits, and '/' and ':', the characters
    // just before '0' and just after '9' in ASCII.
    const char* const numbers[] = {
        "0",          "9",          "-0",          "-1",       "--5",       "-",
        "",           "+7",         " 7",          "7 ",       "5x",        "0012",
        "00000000",   "12345678",   "123456789",   "-1234567", "-12345678", "32767",
        "32768",      "-32768",     "-32769",      "50",       "51",        "-2",
        "4294967295", "4294967296", "-2147483648", "/",        ":",
    };
    // Builds fifteen closed fields and puts text into one of them. Type and state default to 3 and
    // the rest to their own index, so line(0, "9") is 9*1*2*3*4*3*6*7*8*9*10*11*12*13*14*.
    // Neighbouring defaults differ, so a value that lands one place off shows up.
    auto line = [](int field, const std::string& text) {
        std::string l;
        for (int i = 0; i < 15; ++i)
            l += (i == field ? text : i == 0 || i == 5 ? "3" : std::to_string(i)) + "*";
        return l;
    };
    std::vector<std::string> lines;
    for (const char* number : numbers) {
        for (int field : {0, 5, 14})
            lines.push_back(line(field, number));
    }
    // Pairs of field index and field width, terminator included. Lengths up to 16 past the width
    // are tried: a width of 4 takes 0, 1, 15, 16 and 17, while 50 takes the whole list up to 65.
    const std::pair<int, int> texts[] = {{1, 50}, {2, 50}, {3, 50}, {4, 25}, {6, 11}, {7, 4},
                                         {8, 4},  {9, 5},  {10, 4}, {11, 4}, {12, 5}, {13, 50}};
    for (const auto& [field, width] : texts) {
        for (int length : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 50, 64, 65}) {
            if (length <= width + 16)
                lines.push_back(line(field, std::string(static_cast<size_t>(length), 'q')));
        }
    }
    const std::string full = "1*N*a*b*c*3*z*1*2*3*4*5*6*who*7";
    lines.push_back(full);         // fourteen separators
    lines.push_back(full + "*");   // fifteen
    lines.push_back(full + "*8*"); // sixteen and a field past them
    // full has 31 characters, so with one more separator and the extra letters the lines come to
    // exactly kMaxLineLength and then to one more. In the second form the longer line loses its
    // closing separator to the cut.
    for (size_t extra : {kMaxLineLength - full.size() - 1, kMaxLineLength - full.size()}) {
        lines.push_back(full + "*" + std::string(extra, 'x'));
        lines.push_back(std::string(extra, 'n') + full + "*");
    }
    return lines;
}

// Lines of the common form are read straight from their separators; in
// the middle of a file and at its end, each reads as a line alone is read.
TEST(ReadDatabase, CommonLinesReadAsAnyLine) {
    TDataDir dir;
    dir.load();
    std::string padding;
    for (int i = 0; i < 6; ++i)
        padding += scramble(recordLine(2, "Padding", "Dover", 7, 1)) + "\r\n";
    for (const std::string& line : commonLineShapes()) {
        for (const char* end : {"\r\n", "\n"}) {
            const std::string middle = padding + scramble(line) + end + padding;
            const std::string last = middle + scramble(line) + end;
            for (const std::string& bytes : {middle, last}) {
                const std::string expected = describeLineByLine(bytes);
                dir.write("data.tbk", bytes);
                ASSERT_EQ(readDatabase(), 1);
                ASSERT_EQ(describeAll(), expected) << line;
            }
        }
    }
}

TEST(ReadDatabase, CorpusFilesLoadAlikeOnOneThreadAndSeveral) {
    TDataDir dir;
    dir.load();
    const std::vector<std::string> files = corpusFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        // Alone, and repeated until the file is large enough to be split
        // between threads (the end-of-file byte of a copy ends it there).
        std::string large;
        // The CR LF after each copy also lets an empty corpus file grow, so the loop ends.
        while (large.size() < (size_t(256) << 10))
            large += file + "\r\n";
        for (const std::string& bytes : {file, large}) {
            const std::string expected = describeLineByLine(bytes);
            dir.write("data.tbk", bytes);
            for (unsigned threads : {1u, 3u, 8u}) {
                for (bool mapped : {true, false}) {
                    parallel::setThreadCount(threads);
                    setLoaderReading(0, mapped);
                    ASSERT_EQ(readDatabase(), 1);
                    ASSERT_TRUE(describeAll() == expected)
                        << threads << " threads, mapped " << mapped;
                }
            }
        }
    }
    parallel::setThreadCount(0);
    setLoaderReading();
}

TEST(ReadDatabase, FailuresDoNotDependOnTheNumberOfThreads) {
    TDataDir dir;
    dir.load();
    dir.remove("data.tbk");
    ASSERT_EQ(mkdir(dir.file("data.tbk").c_str(), 0755), 0);
    std::vector<std::string> texts;
    for (unsigned threads : {1u, 8u}) {
        parallel::setThreadCount(threads);
        // The two runs differ in thread count and in mapping, yet the failure has to be described
        // in the same text.
        setLoaderReading(0, threads == 1);
        TFailure failure;
        EXPECT_EQ(readDatabase(&failure), 0);
        EXPECT_EQ(recordList, nullptr);
        texts.push_back(failure.describe());
    }
    parallel::setThreadCount(0);
    setLoaderReading();
    EXPECT_EQ(texts[0], texts[1]);
    rmdir(dir.file("data.tbk").c_str());
}

// The fields a search tests first, read straight from the raw line, are
// those the loader puts into the record, whatever the line holds.
TEST(ReadRecordKeys, SameAsTheParsedRecord) {
    TDataDir dir;
    dir.load();
    std::vector<std::string> lines = {
        kLine,
        "",
        "garbage",
        "2*Short Name*1 Road",
        "  3abc*N*a*b*c* 7x*z*1*2*3*4*5*6*who* 12q*",
        "1*N*a*b*c*-2*z*1*2*3*4*5*6*who*4294967295*",
        "1*N*a*b*c*3*z*1*2*3*4*5*6*who*99999999999999999999999999*",
        "1*N*a*b*c*3*z*1*2*3*4*5*6*who*7*extra*fields*",
        "12345678901234567890123456*N*a*b*c*3*z*1*2*3*4*5*6*who*7*",
        std::string(300, 'x') + "*N*a*b*c*3*z*1*2*3*4*5*6*who*7*",
        "1*" + std::string(200, 'n') + "*a*b*c*3*z*1*2*3*4*5*6*who*7*",
        "1*N*a*b*" + std::string(40, 'c') + "*3*z*1*2*3*4*5*6*who*7*",
    };
    // A character that unscrambles to zero ends the line at every place.
    const std::string cut = scramble("4*Name*a*b*city*12*z*1*2*3*4*5*6*who*65536*");
    std::vector<std::string> raws;
    for (const std::string& line : lines)
        raws.push_back(scramble(line));
    // at runs up to and including cut.size(), so the terminator also comes after the last
    // separator. At 0 it leaves nothing of the line.
    for (size_t at = 0; at <= cut.size(); ++at) {
        std::string raw = cut;
        raw.insert(at, 1, static_cast<char>(scrambleOffset));
        raws.push_back(raw);
    }
    for (const std::string& file : corpusFiles()) {
        for (size_t p = 0; p < file.size();) {
            size_t nl = file.find('\n', p);
            if (nl == std::string::npos)
                nl = file.size();
            raws.push_back(file.substr(p, nl - p));
            p = nl + 1;
        }
    }
    for (const std::string& raw : raws) {
        size_t length = raw.size();
        if (!rawLineMakesRecord(raw.data(), length))
            continue;
        rec r;
        readRawRecord(raw.data(), length, &r);
        // fields is how many leading fields readRecordKeys has to read. By the order in kLine, 1
        // ends with the type, 5 with the city, 6 with the state and 15 with musicTypes.
        for (int fields : {1, 5, 6, 15}) {
            // -2 marks a number that was not read, apart from -1, which parsing gives for a state
            // it cannot use. A field beyond the requested count has to keep the mark.
            TRecordKeys keys{-2, -2, -2, nullptr, 0, nullptr, 0};
            readRecordKeys(raw.data(), length, keys, fields);
            const std::string line = unscramble(raw) + " (" + std::to_string(fields) + " fields)";
            EXPECT_EQ(keys.businessType, r.businessType) << line;
            EXPECT_EQ(keys.state, fields >= kFieldState ? r.state : -2) << line;
            EXPECT_EQ(keys.musicTypes, fields >= kFieldMusicTypes ? r.musicTypes : -2) << line;
            if (fields >= kFieldCity) {
                // name and city point at scrambled text, with a length and no terminator, so they
                // are unscrambled before the comparison. The lengths must already respect the
                // field widths: of 200 letters nameLength may count 49, as r.name holds no more.
                EXPECT_EQ(unscramble(std::string(keys.name, keys.nameLength)), r.name) << line;
                EXPECT_EQ(unscramble(std::string(keys.city, keys.cityLength)), r.city) << line;
            }
        }
    }
}

} // namespace
