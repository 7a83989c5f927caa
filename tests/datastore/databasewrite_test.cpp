// Writing the database: characters are kept unless they cannot be stored,
// and a save that cannot be finished leaves the old file and every record
// as they were, with its reason.
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "support/childprocess.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The names are sorted because directory_iterator gives them in no defined order; two listings of
// the same folder could otherwise compare as different.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t recordCount() {
    size_t count = 0;
    for (const rec* r = recordList; r; r = r->next)
        ++count;
    return count;
}

// Makes recordList the given records, each with a name and a contact.
void setRecords(const std::vector<std::pair<std::string, std::string>>& fields) {
    freeAllRecords();
    // tail is null until the first record is linked, so that one becomes recordList and the later
    // ones hang on the record before them. The list keeps the order of the fields given; nothing
    // is sorted by name.
    rec* tail = nullptr;
    for (const auto& [name, contact] : fields) {
        rec* r = allocateRecord();
        initRecord(r);
        r->region = -1;
        r->next = nullptr;
        COPY_FIELD(r->name, name.c_str());
        COPY_FIELD(r->contact, contact.c_str());
        (tail ? tail->next : recordList) = r;
        tail = r;
    }
    selectAll();
}

TEST(DatabaseWrite, OnlyCharactersThatCannotBeStoredBecomeBlanks) {
    TDataDir dir;
    dir.load();
    std::string every;
    for (int c = 1; c < 0x20; ++c)
        every += static_cast<char>(c);
    // With these four the name has 31 + 4 = 35 bytes, under the 49 that the field holds, so
    // nothing is lost by cutting. Byte 0 is left out above because it would end the C string.
    every += "*\x7f\x81\xfb";
    std::string stored = every;
    for (char& c : stored) {
        if (c == 0x05 || c == 0x0F || c == 0x12 || c == 0x1F || c == '*')
            c = ' ';
    }
    // The line break inside the contact must not split the record: the count of two and the second
    // name, read back below, depend on it.
    setRecords({{every, "Tab\there\r\nand there"}, {"Second", ""}});
    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    ASSERT_EQ(recordCount(), 2u);
    EXPECT_EQ(std::string(recordList->name), stored);
    EXPECT_STREQ(recordList->contact, "Tab\there\r\nand there");
    EXPECT_STREQ(recordList->next->name, "Second");
}

TEST(DatabaseWrite, AFileWrittenRightAfterLoadingIsTheSame) {
    TDataDir dir;
    dir.writeDatabase({"1*Tab\tClub*\x01\x02 Main\x7f*\x1b**3*****\x0b*\x0e**Desk\x1e*6*",
                       recordLine(2, "Plain", "City", 50, -1)});
    dir.load();
    const std::string bytes = dir.read("data.tbk");
    ASSERT_EQ(recordCount(), 2u);
    ASSERT_EQ(writeDatabase(), 1);
    EXPECT_EQ(dir.read("data.tbk"), bytes);
}

// Under a file-size limit the save fails with its reason instead of ending
// the program, and nothing is left beside the old file.
TEST(DatabaseWrite, AFileSizeLimitIsReportedAndTheOldFileKept) {
    TDataDir dir;
    dir.writeDatabase({recordLine(0, "Old", "", 1, 5)});
    dir.load();
    const std::string old = dir.read("data.tbk");
    const auto before = entries(dir.path());
    std::vector<std::pair<std::string, std::string>> many;
    // Even without separators a name and contact take at least 10 + 7 = 17 bytes, so 500 records
    // need 8500 or more, well past the 4096 allowed below.
    for (int i = 0; i < 500; ++i)
        many.push_back({"Business " + std::to_string(i), "Contact"});
    setRecords(many);
    // The limit is set in a child process because an ordinary process cannot raise a lowered hard
    // limit again, and this one must still save the 500 records below. By default, passing the
    // limit raises SIGXFSZ, which ends a process; EFBIG comes back where that signal is ignored or
    // handled.
    const std::string result = inChild([] {
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TFailure failure;
        const int written = writeDatabase(&failure);
        return outcome(written, failure) + " " + failure.path;
    });
    EXPECT_EQ(result, "0 write " + std::to_string(EFBIG) + " " + dir.file("data.tbk"));
    EXPECT_EQ(dir.read("data.tbk"), old);
    EXPECT_EQ(entries(dir.path()), before);
    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    EXPECT_EQ(recordCount(), 500u);
}

TEST(DatabaseWrite, ALinkedDatabaseIsSavedWhereTheLinkPoints) {
    TDataDir dir;
    dir.load();
    std::filesystem::create_directories(dir.file("real"));
    dir.write("real/data.tbk", scramble(recordLine(0, "Old", "", 1, 5)));
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    std::filesystem::create_symlink("real/data.tbk", dir.file("data.tbk"));
    setRecords({{"New", ""}});
    ASSERT_EQ(writeDatabase(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("data.tbk")));
    // Type -1, the name, three empty fields (two address lines and the city), state -1, eight
    // empty fields from the zip to the contact, then music types 0. The region is not stored.
    EXPECT_EQ(unscramble(dir.read("real/data.tbk")), "-1*New****-1*" + std::string(8, '*') + "0*");
    EXPECT_EQ(entries(dir.file("real")), std::vector<std::string>{"data.tbk"});
}

// A database that cannot be replaced keeps every record in memory, and the
// save succeeds once the file or its folder may be written again.
TEST(DatabaseWrite, AReadOnlyFileOrFolderIsNamedAndTheSaveCanBeTriedAgain) {
    TDataDir dir;
    dir.writeDatabase({recordLine(0, "Old", "", 1, 5)});
    dir.load();
    const std::string path = dir.file("data.tbk");
    const std::string old = dir.read("data.tbk");
    setRecords({{"New", ""}, {"Newer", ""}});

    ::chmod(path.c_str(), 0444);
    TFailure failure;
    // This call runs in the test process, which may be root. Root can open a file of mode 0444 for
    // writing, so the refusal has to come from the mode itself.
    EXPECT_EQ(writeDatabase(&failure), 0);
    EXPECT_EQ(failure.text(), "The file " + path + " is read-only.");
    EXPECT_EQ(dir.read("data.tbk"), old);
    EXPECT_EQ(recordCount(), 2u);
    ::chmod(path.c_str(), 0644);

    // Folder permissions do not stop root, so under root the child changes to another user, for
    // whom 0755 gives no right to write here. For an ordinary user, taking the write bit away is
    // enough.
    if (::geteuid() == 0) {
        ::chmod(dir.path().c_str(), 0755);
        // The file goes to the child's user so that the folder, not the file, is what stops the
        // save.
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    } else {
        ::chmod(dir.path().c_str(), 0555);
    }
    const std::string result = inChild([] {
        if (!dropRoot())
            return std::string("cannot change user");
        TFailure why;
        const int written = writeDatabase(&why);
        return std::to_string(written) + " " + why.text();
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(result, "0 The folder " + dir.path() + " must be writable to save data.tbk.");
    EXPECT_EQ(dir.read("data.tbk"), old);

    ASSERT_EQ(writeDatabase(), 1);
    readDatabase();
    ASSERT_EQ(recordCount(), 2u);
    EXPECT_STREQ(recordList->name, "New");
}

} // namespace
