// The command line of tourbook-setup.
#include "setup/setuparguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TMode = TSetupArguments::TMode;

// The lists hold the options alone, without the program's name; the empty list has to give the
// dialogs.
int parse(const std::vector<const char*>& argv, TSetupArguments& out, std::string& error) {
    return parseSetupArguments(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(SetupArguments, ModesAndOptions) {
    TSetupArguments a;
    std::string error;
    ASSERT_EQ(parse({}, a, error), 1);
    EXPECT_EQ(a.mode, TMode::Dialogs);

    // Only the first equals sign separates number and folder, so 3=/x=y gives disk 3 the folder
    // /x=y. A destination without --uninstall selects the unattended mode.
    ASSERT_EQ(parse({"--destination", "/opt/tb", "--source-disk", "2=/media/d2", "--source-disk",
                     "3=/x=y", "--no-menu"},
                    a, error),
              1)
        << error;
    EXPECT_EQ(a.mode, TMode::Unattended);
    EXPECT_EQ(a.destination, "/opt/tb");
    EXPECT_EQ(a.diskFolders, (std::map<int, std::string>{{2, "/media/d2"}, {3, "/x=y"}}));
    EXPECT_FALSE(a.menu);

    // The same object still has menu false from the parse above, so the check below passes only if
    // parsing puts the default back.
    ASSERT_EQ(parse({"--destination", "d"}, a, error), 1);
    EXPECT_TRUE(a.menu) << "the menu entries are added unless --no-menu is given";

    ASSERT_EQ(parse({"--uninstall", "/opt/tb"}, a, error), 1);
    EXPECT_EQ(a.mode, TMode::Uninstall);
    EXPECT_EQ(a.destination, "/opt/tb");

    ASSERT_EQ(parse({"--help"}, a, error), 1);
    EXPECT_EQ(a.mode, TMode::Help);
}

TEST(SetupArguments, WrongCommandLinesAreRefusedWithTheirReason) {
    // The --source-disk rows also give a destination, so that the disk alone is at fault: 1 and
    // 100 are out of range, the others lack the equals sign, a numeric disk or a folder.
    const std::vector<std::vector<const char*>> wrong = {
        {"--destination"},
        {"--destination", ""},
        {"--source-disk", "1=/d", "--destination", "x"},
        {"--source-disk", "2", "--destination", "x"},
        {"--source-disk", "x=/d", "--destination", "x"},
        {"--source-disk", "2=", "--destination", "x"},
        {"--source-disk", "100=/d", "--destination", "x"},
        {"--menu"},
        {"--uninstall", "a", "--no-menu"},
        {"--uninstall", "a", "--destination", "b"},
        {"--verbose"},
        {"stray"},
    };
    for (const auto& argv : wrong) {
        TSetupArguments a;
        std::string error;
        EXPECT_EQ(parse(argv, a, error), 0) << argv[0];
        EXPECT_FALSE(error.empty()) << argv[0];
    }
}

} // namespace
