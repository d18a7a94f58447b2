/*
 * Records what the code under test logs while the object lives. The constructor installs a CoreLog
 * sink that appends each level and text under a mutex, and the destructor clears the sink. Readers
 * get copies, so a test can inspect lines while logging goes on.
 */
#pragma once

// Collects what the code under test logs, for the length of a test.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/CoreLog.h"

namespace orvane::test {

class LogCapture {
public:
    struct Line {
        CoreLog::Level level;
        std::string text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    LogCapture()
    {
        // The sink captures `this`, which is why copying is deleted. The lock guards appends that
        // may come from another thread while a reader copies.
        CoreLog::setSink([this](CoreLog::Level level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(text)});
        });
    }
    // The sink is cleared so no later log call reaches a destroyed capture.
    ~LogCapture() { CoreLog::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        // This works on a snapshot from `lines()`, so the mutex is not held while the strings are
        // built.
        for (auto& l : lines())
            out.push_back(l.text);
        return out;
    }
    bool contains(const std::string& text) const
    {
        auto all = texts();
        // The match is on a whole line, not a substring.
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

} // namespace orvane::test
