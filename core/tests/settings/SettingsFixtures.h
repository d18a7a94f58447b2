#pragma once

// Documents shared by the settings tests.

#include <ostream>
#include <string>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Mode.h"

namespace orvane {
// Failures show the document as JSON.
void PrintTo(const AppSettings& settings, std::ostream* os);
} // namespace orvane

namespace orvane::test {

// A document in which every field differs from its default and every list
// holds more than one element.
AppSettings richSettings();

// A mode's steps without the language model, and with it (the spelling of
// terms again after it).
inline const std::vector<Mode::Step> fourSteps{
    Mode::Step::fillers, Mode::Step::replacements, Mode::Step::termSpelling, Mode::Step::tidy};
inline const std::vector<Mode::Step> sixSteps{Mode::Step::fillers, Mode::Step::replacements, Mode::Step::termSpelling,
    Mode::Step::tidy, Mode::Step::ai, Mode::Step::termSpelling};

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
