#pragma once

// The privacy permissions on a Linux desktop, which has no per-application
// prompts. Each permission stands for what the application needs:
// microphone: the default PulseAudio source can be opened; accessibility:
// the AT-SPI bus is reachable and switched on (asking switches it on);
// posting keys: X11 with the XTEST extension; input monitoring: X11 with the
// X Input extension; screen recording: an X11 display; speech recognition:
// always (the engines run on this machine). "Open settings" starts the
// desktop's own settings where the panel is known, else shows in-app help.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppRelaunch.h"
#include "platform/PermissionProbe.h"

namespace orvane {

class LinuxPermissionProbe final : public PermissionProbe {
public:
    // `help` is shown for a permission whose settings panel is not known.
    LinuxPermissionProbe(ProcessLauncher& launcher, std::function<void(SystemPermission)> help);

    PermissionStatus status(SystemPermission permission) override;
    bool requestWithoutWaiting(SystemPermission permission) override;
    void requestAndWait(SystemPermission permission, std::function<void(bool)> answer) override;
    void openSettings(SystemPermission permission) override;

    // The command that opens the desktop's panel for a permission, for the
    // desktop named as in XDG_CURRENT_DESKTOP; nothing when none is known.
    static std::optional<std::vector<std::string>> settingsCommand(
        SystemPermission permission, const std::string& currentDesktop);

private:
    ProcessLauncher& launcher_;
    std::function<void(SystemPermission)> help_;
};

} // namespace orvane
