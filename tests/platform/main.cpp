// The layer's tests run on real widgets without a display.
#include "resources/registration.h"
#include "testtemplates.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests start the program anew rather than fork a process that
    // runs Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    registerProgramTemplates();
    addTestTemplates();
    return RUN_ALL_TESTS();
}
