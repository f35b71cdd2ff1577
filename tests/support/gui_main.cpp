// Test entry point for window tests: a Qt widget application on the offscreen platform and a
// private configuration folder for the whole run.
#include "tests/support/test_env.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ScopedConfigDir config;
    return RUN_ALL_TESTS();
}
