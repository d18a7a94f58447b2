#pragma once

// What a running process uses, read from /proc: for the benchmarks that
// watch the application binary.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace orvane::bench {

// Seconds of CPU the process has used (user and system).
inline double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol(field);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status that gives kilobytes, in megabytes.
inline double statusMegabytes(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Its resident memory in megabytes.
inline double residentMegabytes(pid_t pid)
{
    return statusMegabytes(pid, "VmRSS:");
}

// The most resident memory it has had, in megabytes.
inline double peakResidentMegabytes(pid_t pid)
{
    return statusMegabytes(pid, "VmHWM:");
}

} // namespace orvane::bench
