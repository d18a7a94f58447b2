#pragma once

// Documents shared by the settings tests.

#include <ostream>
#include <string>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/settings/AppSettings.h"

namespace orvane {
// Failures show the document as JSON.
void PrintTo(const AppSettings& settings, std::ostream* os);
} // namespace orvane

namespace orvane::test {

// A document in which every field differs from its default and every list
// holds more than one element.
AppSettings richSettings();

// Collects the warnings written to the core log while it lives.
class WarningLog {
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace orvane::test
