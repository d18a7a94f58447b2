#pragma once

// Collects the log's lines as the log writes them (through its system-log
// copy), for the life of the object.

#include <mutex>
#include <string>
#include <vector>

#include "core/diagnostics/Log.h"

namespace orvane::test {

class LogCapture {
public:
    LogCapture()
    {
        Log::setSystemLogSink([this](std::string_view level, std::string_view message) {
            std::lock_guard lock(mutex_);
            entries_.push_back({std::string(level), std::string(message)});
        });
    }
    ~LogCapture() { Log::setSystemLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages of every level, in order.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : entries_)
            out.push_back(e.message);
        return out;
    }
    // "LEVEL message" lines.
    std::vector<std::string> leveled() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : entries_)
            out.push_back(e.level + " " + e.message);
        return out;
    }
    bool contains(const std::string& message) const
    {
        for (const auto& line : lines())
            if (line == message)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        std::string level;
        std::string message;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace orvane::test
