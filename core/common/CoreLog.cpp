/*
 * Routes core messages to one replaceable sink, guarded by a mutex, and falls back to standard
 * error.
 */
#include "core/common/CoreLog.h"

#include <cstdio>
#include <mutex>

namespace orvane::CoreLog {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

Sink& currentSink()
{
    static Sink sink;
    return sink;
}

const char* levelName(Level level)
{
    switch (level) {
    case Level::info: return "INFO";
    case Level::warn: return "WARN";
    case Level::error: return "ERROR";
    }
    // Reached only for a value outside the enumeration.
    return "INFO";
}

} // namespace

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void write(Level level, std::string_view message)
{
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        // Copies the sink under the lock and calls it outside, so a sink that calls setSink does
        // not deadlock.
        sink = currentSink();
    }
    if (sink) {
        sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

} // namespace orvane::CoreLog
