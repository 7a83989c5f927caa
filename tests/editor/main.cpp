// The editor's tests run on real widgets without a display.
#include "resources/registration.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    registerProgramTemplates();
    return RUN_ALL_TESTS();
}
