// The tests of the windowed program run on real widgets without a display.
#include "resources/registration.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's settings of the tests' own, never the user's; the test
    // program started anew by a death test keeps its parent's.
    char config[] = "/tmp/tourbook-shell-config-XXXXXX";
    const bool own = !getenv("TOURBOOK_SHELL_TEST_CONFIG") && mkdtemp(config);
    if (own) {
        setenv("XDG_CONFIG_HOME", config, 1);
        setenv("TOURBOOK_SHELL_TEST_CONFIG", config, 1);
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    registerProgramTemplates();
    // The death tests start the test program anew rather than forking a
    // process that runs Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int status = RUN_ALL_TESTS();
    if (own) {
        std::error_code error;
        std::filesystem::remove_all(config, error);
    }
    return status;
}
