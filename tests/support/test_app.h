#pragma once

#include <QCoreApplication>

#include <memory>

namespace brightwick::test {

// Tests run in a zone with daylight saving time, so that local-time rules are exercised.
inline constexpr const char* kTestTimeZone = "America/New_York";

// A QCoreApplication for core tests; the GUI test program links a version that makes a QApplication.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

} // namespace brightwick::test
