#pragma once

// One private X11 desktop and one QApplication on it for the whole test
// binary, and the focus-target application that plays the window being
// dictated into.

#include "kit/tests/support/HeadlessDesktop.h"

#include <QString>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace orvane::test {

// The desktop of this test binary; valid between the environment's SetUp and
// TearDown.
HeadlessDesktop& desktop();

// Asks for a desktop of `count` monitors side by side (one by default) for
// the whole binary. Call it before the environment starts, from an
// initialiser at namespace scope:
//   [[maybe_unused]] const bool twoMonitors = test::requestMonitors(2);
bool requestMonitors(int count);

// Runs the Qt event loop for a while (the panel has to map, the window
// manager has to answer).
void pump(std::chrono::milliseconds duration);

// The focus target, started and stopped by the fixture.
class FocusTarget {
public:
    FocusTarget();
    ~FocusTarget();

    std::uint32_t window() const { return window_; }
    // Waits (pumping Qt events) for the next output line that starts with
    // `prefix`; nothing after `limit`.
    std::optional<std::string> waitFor(
        const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    std::optional<std::string> nextLine(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::uint32_t window_ = 0;
};

} // namespace orvane::test
