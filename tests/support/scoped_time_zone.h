#pragma once
// Switches the process time zone (TZ) for the life of the object; the zone before it comes back after.

#include <cstdlib>
#include <ctime>
#include <string>

namespace brightwick::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_old = old ? old : "";
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old;
};

} // namespace brightwick::test
