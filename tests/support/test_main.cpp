// The main of every test program: a fixed time zone, so tests that read or write local times are
// repeatable, no desktop session bus (device keys go to files in the tests' temporary folders, never into
// the desktop's keychain of whoever runs them), and a Qt application object for timers, sockets and (in
// GUI tests) widgets.
#include <cstdlib>
#include <ctime>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/test_app.h"

int main(int argc, char** argv)
{
    ::setenv("TZ", brightwick::test::kTestTimeZone, 1);
    ::tzset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::testing::InitGoogleTest(&argc, argv);
    auto app = brightwick::test::makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
