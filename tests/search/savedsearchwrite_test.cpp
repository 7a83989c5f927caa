// Saving a search: the file's bytes, and a save that fails leaving the old
// search as it was, with its reason.
#include "datastore/referencetables.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "support/childprocess.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SavedSearchWriteTest : public ::testing::Test {
  protected:
    // The old file's content is no valid search, so any write to it shows at once in a comparison
    // with kOld.
    void SetUp() override {
        dir_.load();
        initializeSearchParameters();
        searchParameters.searchFlags = kStageTypes | kStageMusic;
        dir_.write("old.tbs", kOld);
    }

    std::string path(const char* name) const { return dir_.file(name); }

    static constexpr const char* kOld = "an old search";
    TDataDir dir_;
};

// Builds a row as a save writes it: zeros(3) is "0 0 0 " and a CRLF. The row lengths used below
// are 20 for types and regions and 51 for states.
std::string zeros(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "0 ";
    return s + "\r\n";
}

// Every line the flags call for, with the delimiter codes of a search whose
// include panel never ran (NUL characters) and a list that is empty.
TEST_F(SavedSearchWriteTest, TheFileHoldsEveryLineItsFlagsCallFor) {
    TSearchParameters& sp = searchParameters;
    sp.searchFlags = kStageTypes | kStageName | kStageCity | kStageState | kStageRegion;
    sp.includeFlags = -1;
    sp.musicTypes = -5;
    appendNode(&sp.nameList, nullptr, "Blue\tRoom");
    sp.stateSelected[50] = 1;
    sp.regionSelected[0] = 1;
    ASSERT_EQ(saveSearchParameters(path("a.tbs").c_str()), 1);
    const std::string nul(1, '\0');
    // The flags add up to 61: types 1, region 4, state 8, city 16, name 32. The music number -5 is
    // written although its stage is off. The empty city list leaves just its closing empty line.
    // In the state row, 50 zeros take 100 characters and the 1 for index 50 follows.
    EXPECT_EQ(dir_.read("a.tbs"), "0\r\n61\r\n-1\r\n" + nul + "\r\n" + nul + "\r\n" + nul + "\r\n" +
                                      nul + "\r\n" + zeros(20) + "-5\r\n" + "Blue\tRoom\r\n\r\n" +
                                      "\r\n" + zeros(50).substr(0, 100) + "1 \r\n" + "1 " +
                                      zeros(19));
}

// The old search stays whole when the new one cannot be finished, and the
// program goes on to say why.
TEST_F(SavedSearchWriteTest, AFileSizeLimitKeepsTheOldSearch) {
    // Each name takes 21 characters and a CRLF, so 200 of them make 4600 bytes, well over the
    // limit of 1024 set below.
    n* tail = nullptr;
    for (int i = 0; i < 200; ++i)
        tail = appendNode(&searchParameters.nameList, tail, "A name of some length");
    searchParameters.searchFlags |= kStageName;
    const std::string file = path("old.tbs");
    // The limit applies to a whole process, so it is set in a child and the other tests keep
    // theirs. The outcome comes back as a string.
    const std::string result = inChild([&] {
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TFailure failure;
        const int saved = saveSearchParameters(file.c_str(), &failure);
        return outcome(saved, failure) + " " + failure.path;
    });
    // The failure names the file the user asked for, not the temporary one.
    EXPECT_EQ(result, "0 write " + std::to_string(EFBIG) + " " + file);
    EXPECT_EQ(dir_.read("old.tbs"), kOld);
    int beside = 0;
    // rfind with position 0 tests for a prefix. The final dot in "old.tbs." keeps old.tbs itself
    // out of the count.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        beside += e.path().filename().string().rfind("old.tbs.", 0) == 0;
    EXPECT_EQ(beside, 0) << "no temporary file is left";
}

TEST_F(SavedSearchWriteTest, ASearchIsSavedThroughALinkAndNotOverAReadOnlyFile) {
    // The relative target is resolved in the link's own folder, so the link leads to old.tbs
    // beside it.
    std::filesystem::create_symlink("old.tbs", path("link.tbs"));
    ASSERT_EQ(saveSearchParameters(path("link.tbs").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.tbs")));
    const std::string saved = dir_.read("old.tbs");
    EXPECT_EQ(saved.substr(0, 6), "0\r\n3\r\n");

    ::chmod(path("old.tbs").c_str(), 0444);
    // With other flags a second save would give another text, so finding the old text unchanged
    // proves that nothing was written. The message must name the link's target, the file that is
    // in fact read-only.
    searchParameters.searchFlags = kStageTypes;
    TFailure failure;
    EXPECT_EQ(saveSearchParameters(path("link.tbs").c_str(), &failure), 0);
    EXPECT_EQ(failure.text(), "The file " + path("old.tbs") + " is read-only.");
    EXPECT_EQ(dir_.read("old.tbs"), saved);
}

TEST_F(SavedSearchWriteTest, AFolderThatCannotBeWrittenIsNamed) {
    const std::string file = path("old.tbs");
    // Permission bits do not stop root. As root, the file is therefore given to another user and
    // the child drops its rights: it may write the file but not the folder. Otherwise the folder's
    // own mode is enough.
    if (::geteuid() == 0) {
        ::chmod(dir_.path().c_str(), 0755);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    } else {
        ::chmod(dir_.path().c_str(), 0555);
    }
    const std::string result = inChild([&] {
        // If the rights cannot be dropped, this text fails the comparison below instead of letting
        // the save succeed as root.
        if (!dropRoot())
            return std::string("cannot change user");
        TFailure failure;
        const int saved = saveSearchParameters(file.c_str(), &failure);
        return std::to_string(saved) + " " + failure.text();
    });
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(result, "0 The folder " + dir_.path() + " must be writable to save old.tbs.");
    EXPECT_EQ(dir_.read("old.tbs"), kOld);
}

} // namespace
