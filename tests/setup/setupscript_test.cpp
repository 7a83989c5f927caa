// The reader of "setup.inf": the rules of INI files, the default of every
// key, the lists, the limits and the refusals.
#include "setup/inifile.h"
#include "setup/setupscript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a text that must be accepted. The reader returns 1 for success, and a refusal is reported
// with its description. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value, so after a refusal the caller still gets the script and its own checks go on.
TSetupScript parsed(const std::string& text) {
    TSetupScript s;
    TFailure f;
    EXPECT_EQ(parseSetupScript(text, s, "setup.inf", &f), 1) << f.describe();
    return s;
}

// The counterpart of parsed(): the text must be refused with 0. The description is returned so
// that the caller can check that it names the section, the key or the limit at fault.
std::string refusal(const std::string& text) {
    TSetupScript s;
    TFailure f;
    EXPECT_EQ(parseSetupScript(text, s, "setup.inf", &f), 0) << text;
    return f.describe();
}

TEST(SetupScript, EveryKeyHasItsDefault) {
    // Three ways to give no key at all: no text, sections without keys, and nothing but a comment.
    // None of them is an error.
    for (const char* text : {"", "[Title]\r\n[progman]\r\n", "; nothing\n"}) {
        TSetupScript s = parsed(text);
        EXPECT_EQ(s.name, "Setup");
        EXPECT_EQ(s.doccmd, "");
        EXPECT_EQ(s.docmax, 0);
        EXPECT_EQ(s.nDisks, 1);
        // An absent Disk key leaves -1, so the default can be told from a written 0.
        EXPECT_EQ(s.disk, -1);
        EXPECT_EQ(s.destination, "c:\\program");
        EXPECT_EQ(s.size, 0);
        EXPECT_EQ(s.prerun, "");
        EXPECT_EQ(s.premax, 0);
        EXPECT_EQ(s.run, "");
        EXPECT_EQ(s.postmax, 0);
        EXPECT_EQ(s.unpack, "");
        EXPECT_EQ(s.cmd, "");
        EXPECT_TRUE(s.packed.empty());
        EXPECT_TRUE(s.unpacked.empty());
        EXPECT_EQ(s.group, "Windows Applications");
        EXPECT_EQ(s.groupfile, "windowsa.grp");
        EXPECT_TRUE(s.items.empty());
    }
}

// Each value given here differs from the default checked in the test above, so a key the reader
// passes over shows up as a failure.
TEST(SetupScript, EveryKeyIsRead) {
    TSetupScript s = parsed("[Title]\nname=Tourbook Setup\ndoccmd=view readme.txt\ndocmax=1\n"
                            "nDisks=2\nDisk=1\n[destination]\ndestination=~/tourbook\nsize=1200\n"
                            "[postinstall]\nprerun=hello\npremax=3\nrun=tourbook\npostmax=1\n"
                            "[unpack]\nunpack=unpk\ncmd=unpk -x all.pak\n[packed]\nfile1=all.pak\n"
                            "[unpacked]\nfile1=a\nfile2=b/c\n[progman]\ngroup=Tourbook\n"
                            "groupfile=\nexec1=tourbook -q\ndescription1=Tourbook\nexec2=x\n");
    EXPECT_EQ(s.name, "Tourbook Setup");
    EXPECT_EQ(s.doccmd, "view readme.txt");
    EXPECT_EQ(s.docmax, 1);
    EXPECT_EQ(s.nDisks, 2);
    EXPECT_EQ(s.disk, 1);
    EXPECT_EQ(s.destination, "~/tourbook");
    EXPECT_EQ(s.size, 1200);
    EXPECT_EQ(s.prerun, "hello");
    EXPECT_EQ(s.premax, 3);
    EXPECT_EQ(s.run, "tourbook");
    EXPECT_EQ(s.postmax, 1);
    EXPECT_EQ(s.unpack, "unpk");
    EXPECT_EQ(s.cmd, "unpk -x all.pak");
    EXPECT_EQ(s.packed, (std::vector<std::string>{"all.pak"}));
    EXPECT_EQ(s.unpacked, (std::vector<std::string>{"a", "b/c"}));
    EXPECT_EQ(s.group, "Tourbook");
    // A key written with nothing after the "=" gives an empty value. Only a missing key gives the
    // default "windowsa.grp".
    EXPECT_EQ(s.groupfile, "");
    // An ASSERT, because the lines below index the items and would read past the end of a shorter
    // list.
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].exec, "tourbook -q");
    EXPECT_EQ(s.items[0].description, "Tourbook");
    EXPECT_EQ(s.items[1].exec, "x");
    // There is no description2 beside exec2, so the item gets the default text "Program".
    EXPECT_EQ(s.items[1].description, "Program");
}

// One lookup: the text is parsed whole, then the key is looked up in the section. A null value and
// an empty one are different expectations: "k=" is found and empty, while a key in a comment is
// not found.
struct IniCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* value; // null: not found
};

TEST(IniFile, ReadsTheWayIniFilesAreRead) {
    const IniCase cases[] = {
        {"section and key without regard to case", "[TITLE]\nNAME=x", "Title", "name", "x"},
        {"blanks around names and value", "  [ Title ]  \n\t name \t=  a b \t", "title", "name",
         "a b"},
        {"value after the first =", "[t]\nk=a=b", "t", "k", "a=b"},
        {"semicolon inside a value is kept", "[t]\nk=a;b ; c", "t", "k", "a;b ; c"},
        {"semicolon at the start is a comment", "[t]\n;k=a\n", "t", "k", nullptr},
        {"comment after leading blanks", "[t]\n   ;k=a\n", "t", "k", nullptr},
        {"CR LF", "[t]\r\nk=a\r\nj=b\r\n", "t", "j", "b"},
        {"CR LF value keeps no CR", "[t]\r\nk=a\r\n", "t", "k", "a"},
        {"no line end after the last line", "[t]\nk=last", "t", "k", "last"},
        {"empty value", "[t]\nk=\n", "t", "k", ""},
        {"key before any section is ignored", "k=a\n[t]\n", "t", "k", nullptr},
        {"line without = is ignored", "[t]\nk\nk=b", "t", "k", "b"},
        {"key of another section", "[t]\n[u]\nk=a", "t", "k", nullptr},
        {"first key of a name counts", "[t]\nk=a\nK=b", "t", "k", "a"},
        {"first section of a name counts", "[t]\nj=a\n[T]\nk=b", "t", "k", nullptr},
        {"section without closing bracket", "[t\nk=a", "t", "k", "a"},
    };
    for (const IniCase& c : cases) {
        // A new reader for each case, so that no key of an earlier text can answer for a later
        // one.
        TIniFile ini;
        ASSERT_EQ(ini.parse(c.text), 1) << c.name;
        const std::string* v = ini.find(c.section, c.key);
        // The null cases are split off first, as neither the expected text nor the pointer found
        // may be read when it is null.
        if (!c.value) {
            EXPECT_EQ(v, nullptr) << c.name;
        } else if (!v) {
            ADD_FAILURE() << c.name << ": not found";
        } else {
            EXPECT_EQ(*v, c.value) << c.name;
        }
    }
}

TEST(IniFile, RefusesOverlongLinesAndNulBytes) {
    TIniFile ini;
    TFailure f;
    std::string longLine = "[t]\nk=" + std::string(TIniFile::kMaxLine, 'x');
    EXPECT_EQ(ini.parse(longLine, "setup.inf", &f), 0);
    EXPECT_NE(f.describe().find("line 2"), std::string::npos) << f.describe();
    // The length 9 is given because a string built from the literal alone would end at the NUL
    // byte and leave the valid text "[t]\nk=a".
    EXPECT_EQ(ini.parse(std::string("[t]\nk=a\0b", 9), "setup.inf", &f), 0);
    // A line of exactly the limit is read, with or without CR.
    std::string atLimit = "[t]\n" + std::string("k=") + std::string(TIniFile::kMaxLine - 2, 'x');
    // "k=" and kMaxLine - 2 letters make exactly kMaxLine characters. The CR LF added here must
    // not count towards the limit.
    EXPECT_EQ(ini.parse(atLimit + "\r\n"), 1);
    EXPECT_EQ(ini.find("t", "k")->size(), TIniFile::kMaxLine - 2);
}

TEST(SetupScript, ListsEndAtTheFirstEmptyValue) {
    // The numbering may have no gap. The empty file3 ends the unpacked list, so file4 is dropped,
    // and the missing exec3 ends the items before exec4.
    TSetupScript s = parsed("[unpacked]\nfile1=a\nfile2=b\nfile3=\nfile4=d\n"
                            "[packed]\nfile2=b\n"
                            "[progman]\nexec1=p\nexec2=q\nexec4=s\n");
    EXPECT_EQ(s.unpacked, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s.packed.empty()); // file1 missing: nothing
    EXPECT_EQ(s.items.size(), 2u);

    std::string many = "[unpacked]\n";
    // Sixty files and 25 programs are more than the lists hold. The surplus is left out without a
    // refusal: parsed() still expects success, with 50 files and 19 items kept.
    for (int i = 1; i <= 60; ++i)
        many += "file" + std::to_string(i) + "=f" + std::to_string(i) + "\n";
    many += "[progman]\n";
    for (int i = 1; i <= 25; ++i)
        many += "exec" + std::to_string(i) + "=p" + std::to_string(i) + "\n";
    s = parsed(many);
    EXPECT_EQ(s.unpacked.size(), 50u);
    // The entries kept are the first ones in order, so the last of them is f50 and not f60.
    EXPECT_EQ(s.unpacked.back(), "f50");
    EXPECT_EQ(s.items.size(), 19u);
}

// The limit is the greatest length a value of this key may have, counted without the key and the
// "=".
struct LimitCase {
    const char* section;
    const char* key;
    size_t limit;
};

TEST(SetupScript, ValuesUpToTheirLimitAreReadLongerOnesRefusedByName) {
    const LimitCase cases[] = {
        {"Title", "name", 78},
        {"Title", "doccmd", 78},
        {"destination", "destination", 83},
        {"postinstall", "prerun", 78},
        {"postinstall", "run", 79},
        {"unpack", "unpack", 84},
        {"unpack", "cmd", 78},
        {"unpacked", "file1", 84},
        {"packed", "file1", 84},
        {"progman", "group", 127},
        {"progman", "groupfile", 127},
        {"progman", "exec1", 127},
        {"progman", "description1", 127},
    };
    for (const LimitCase& c : cases) {
        std::string head = std::string("[") + c.section + "]\n";
        // description1 is read only beside an exec1.
        if (std::string(c.key) == "description1")
            head += "exec1=p\n";
        head += std::string(c.key) + "=";
        // Both sides of the limit are tried. For [Title] name, 78 letters are read and 79 are
        // refused, with a message that holds both "[Title] name" and "78".
        std::string ok = head + std::string(c.limit, 'a');
        TSetupScript s;
        TFailure f;
        EXPECT_EQ(parseSetupScript(ok, s, "setup.inf", &f), 1) << c.key << ": " << f.describe();
        std::string message = refusal(head + std::string(c.limit + 1, 'a'));
        std::string named = std::string("[") + c.section + "] " + c.key;
        EXPECT_NE(message.find(named), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(c.limit)), std::string::npos) << message;
    }
}

// A number is read from the start of the value and the rest is ignored, so "4 disks" gives 4 and
// "x" gives 0. The bounds are checked afterwards, which is why "x" is refused for nDisks while
// "junk" is a good 0 for postmax.
TEST(SetupScript, NumbersAreReadAsProfileNumbersWithinBounds) {
    struct {
        const char* value;
        // Zero can stand for a refusal because nDisks=0 is itself out of bounds. The twenty-digit
        // value must be refused too, not wrapped round to some number within them.
        int disks; // 0: refused
    } cases[] = {{"2", 2}, {" 3 ", 3}, {"4 disks", 4}, {"+5", 5}, {"99", 99},
                 {"0", 0}, {"-1", 0},  {"100", 0},     {"x", 0},  {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        std::string text = std::string("[Title]\nnDisks=") + c.value;
        if (c.disks) {
            EXPECT_EQ(parsed(text).nDisks, c.disks) << c.value;
        } else {
            EXPECT_NE(refusal(text).find("[Title] nDisks"), std::string::npos) << c.value;
        }
    }
    // Disk has no lower bound at zero: a negative number is kept as written, unlike in nDisks and
    // size.
    EXPECT_EQ(parsed("[Title]\nDisk=-3").disk, -3);
    EXPECT_EQ(parsed("[postinstall]\npostmax=junk").postmax, 0);
    EXPECT_NE(refusal("[destination]\nsize=-5").find("[destination] size"), std::string::npos);
}

// A name may not be absolute, start with a drive or climb out through "..", and a backslash counts
// as a separator just as a slash does. For exec1 the rule is about the program, the first word of
// the command line, which may not be empty either.
TEST(SetupScript, NamesThatLeaveTheirFolderAreRefused) {
    const char* refused[] = {
        "[unpacked]\nfile1=/etc/passwd",  "[unpacked]\nfile1=../x",
        "[packed]\nfile1=a/../../x",      "[unpacked]\nfile1=a\\..\\x",
        "[unpacked]\nfile1=c:\\autoexec", "[unpack]\nunpack=/bin/sh",
        "[progman]\nexec1=/bin/rm -rf x", "[progman]\nexec1=../other/prog",
        "[progman]\nexec1=\"\"",
    };
    for (const char* text : refused) {
        std::string message = refusal(text);
        // refusal() has already checked that the text is refused. This adds that the user gets a
        // reason.
        EXPECT_FALSE(message.empty()) << text;
    }
    // The first file is good, so the message has to name the entry at fault and not merely the
    // section.
    EXPECT_NE(refusal("[unpacked]\nfile1=a\nfile2=../b").find("[unpacked] file2"),
              std::string::npos);
    // A name that merely holds dots stays inside.
    TSetupScript s = parsed("[unpacked]\nfile1=a..b\nfile2=./c\nfile3=d/..e\n"
                            "[progman]\nexec1=bin/prog ../arg /abs\n");
    // ".." is refused only as a whole part of a path, so "a..b" and "d/..e" pass. In exec1 only
    // "bin/prog" is checked; "../arg" and "/abs" are arguments and may point anywhere.
    EXPECT_EQ(s.unpacked.size(), 3u);
    EXPECT_EQ(s.items.size(), 1u);
    // Folders written with backslashes are folders.
    s = parsed("[unpacked]\nfile1=data\\types.tbk\n[unpack]\nunpack=bin\\unpk\n");
    // The backslash is turned into a slash in the stored name, so later code finds the folder on
    // this platform.
    EXPECT_EQ(s.unpacked, (std::vector<std::string>{"data/types.tbk"}));
    EXPECT_EQ(s.unpack, "bin/unpk");
}

// Blanks and tabs separate arguments, quotes keep them together, and a pair of quotes within
// quotes stands for one quote character. Backslashes stay as they are, and so do the signs a shell
// would act on, such as ";", "|" and "$HOME".
TEST(CommandLine, SplitsIntoArguments) {
    struct {
        const char* line;
        // The expected arguments, the program first. A pair of quotes standing alone is an empty
        // argument, while an empty line has no arguments at all.
        std::vector<std::string> args;
    } cases[] = {
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"\"my prog\" \"a b\" c", {"my prog", "a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"say \"\"\"hi\"\"\"", {"say", "\"hi\""}},
        {"c:\\dir\\prog.exe x", {"c:\\dir\\prog.exe", "x"}},
        {"a ; rm -rf / | b $HOME", {"a", ";", "rm", "-rf", "/", "|", "b", "$HOME"}},
        {"empty \"\" arg", {"empty", "", "arg"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

} // namespace
