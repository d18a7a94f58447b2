#pragma once

// Installed applications from their desktop entries ("<id>.desktop" in the
// "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, the first
// folder winning). Read anew on every question.

#include <filesystem>
#include <vector>

#include "platform/DesktopApplications.h"

namespace orvane {

class XdgInstalledApplications final : public InstalledApplications {
public:
    // Looks in these "applications" folders, in order.
    explicit XdgInstalledApplications(std::vector<std::filesystem::path> folders);
    // The user's and the system's folders.
    XdgInstalledApplications();

    std::optional<InstalledApplication> find(std::string_view idOrClass) override;

    // The entry in this file; none when it is not a readable desktop entry.
    static std::optional<InstalledApplication> read(const std::filesystem::path& file);

private:
    std::vector<std::filesystem::path> folders_;
};

} // namespace orvane
