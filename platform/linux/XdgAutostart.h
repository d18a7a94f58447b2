#pragma once

// The login item as an XDG autostart entry: "orvane.desktop" in
// $XDG_CONFIG_HOME/autostart. An entry with "Hidden=true" or
// "X-GNOME-Autostart-enabled=false" (what desktop settings write when the
// user turns the item off there) reads as needing the user's approval.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Autostart.h"

namespace orvane {

class XdgAutostart final : public Autostart {
public:
    // `executable`: what the entry starts; `folder`: the autostart folder.
    XdgAutostart(std::string executable, std::filesystem::path folder);
    // The real folder, for the running program.
    XdgAutostart();

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;
    bool openSystemSettings() override;

    // The commands that open the settings of the programs started at login of
    // the desktop named as in XDG_CURRENT_DESKTOP, to try in order (the first
    // one installed opens them); none when it has none known.
    static std::vector<std::vector<std::string>> settingsCommands(const std::string& currentDesktop);

    std::filesystem::path entry() const { return folder_ / "orvane.desktop"; }

private:
    std::string executable_;
    std::filesystem::path folder_;
};

} // namespace orvane
