#pragma once
// The process's memory as Linux reports it, for the benchmarks' memory figures.

#include <cstdint>
#include <fstream>
#include <string>

namespace brightwick::bench {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it is not there.
inline std::uint64_t statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1));
    return 0;
}

} // namespace brightwick::bench
