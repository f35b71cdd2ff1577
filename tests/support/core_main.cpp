// Test entry point for code without widgets: a Qt core application (for cross-thread messages)
// and a private configuration folder for the whole run.
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    ScopedConfigDir config;
    return RUN_ALL_TESTS();
}
