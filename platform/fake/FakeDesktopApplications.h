/*
 * Test doubles that return whatever windows and applications a test put in their public vectors.
 */
#pragma once

// Running windows and installed applications a test sets.

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/DesktopApplications.h"

namespace orvane::fake {

class FakeRunningWindows final : public RunningWindows {
public:
    std::vector<RunningWindow> list() override { return windows; }
    std::vector<RunningWindow> windows;
};

class FakeInstalledApplications final : public InstalledApplications {
public:
    std::optional<InstalledApplication> find(std::string_view idOrClass) override
    {
        // Counted on every call, whether a match is found or not.
        ++lookups;
        auto lower = [](std::string_view text) {
            std::string out(text);
            for (char& c : out)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return out;
        };
        const auto found = std::find_if(applications.begin(), applications.end(),
            [&](const InstalledApplication& app) { return lower(app.desktopID) == lower(idOrClass); });
        return found == applications.end() ? std::nullopt : std::optional(*found);
    }
    std::vector<InstalledApplication> applications;
    int lookups = 0;
};

} // namespace orvane::fake
