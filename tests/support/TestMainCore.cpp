#include <QCoreApplication>
#include <gtest/gtest.h>

// Many models post queued calls and timers, so every test runs inside an application object.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
