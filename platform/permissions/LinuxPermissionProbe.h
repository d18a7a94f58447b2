#pragma once

// The privacy permissions on a Linux desktop, which has no per-application
// prompts. Each permission stands for what the application needs:
// microphone: the default PulseAudio source can be opened; accessibility:
// the AT-SPI bus is reachable and switched on (asking switches it on);
// posting keys: X11 with the XTEST extension; input monitoring: X11 with the
// X Input extension; screen recording: an X11 display; speech recognition:
// always (the engines run on this machine). "Open settings" starts the
// desktop's own settings where the panel is known and its program is
// installed, else shows in-app help.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/Scheduler.h"
#include "core/common/SerialQueue.h"
#include "platform/AppRelaunch.h"
#include "platform/PermissionProbe.h"

namespace orvane {

class LinuxPermissionProbe final : public PermissionProbe {
public:
    // `help` is shown for a permission whose settings panel is not known or
    // not installed.
    LinuxPermissionProbe(ProcessLauncher& launcher, std::function<void(SystemPermission)> help);
    ~LinuxPermissionProbe() override;
    LinuxPermissionProbe(const LinuxPermissionProbe&) = delete;
    LinuxPermissionProbe& operator=(const LinuxPermissionProbe&) = delete;

    // From now on opening the microphone is tried on a worker of the probe's
    // own, never on the calling thread: `status` answers with the last try
    // (the first one, with none before it, is made at once) and starts a new
    // one; when a try finds the answer changed, `changed` runs through `main`.
    void checkMicrophoneInBackground(Scheduler& main, std::function<void()> changed);

    PermissionStatus status(SystemPermission permission) override;
    bool requestWithoutWaiting(SystemPermission permission) override;
    void requestAndWait(SystemPermission permission, std::function<void(bool)> answer) override;
    void openSettings(SystemPermission permission) override;

    // The commands that open the desktop's panel for a permission, for the
    // desktop named as in XDG_CURRENT_DESKTOP, to try in order (the first
    // one installed opens it); none when no panel is known.
    static std::vector<std::vector<std::string>> settingsCommands(
        SystemPermission permission, const std::string& currentDesktop);

private:
    PermissionStatus microphoneStatus();
    void microphoneChecked(bool opens);

    ProcessLauncher& launcher_;
    std::function<void(SystemPermission)> help_;
    // The checks made off the calling thread; none until asked for.
    Scheduler* main_ = nullptr;
    std::function<void()> microphoneChanged_;
    std::optional<bool> microphoneOpens_;
    bool checkingMicrophone_ = false;
    // Lets a check that ends after the probe is gone do nothing.
    std::shared_ptr<LinuxPermissionProbe*> alive_;
    // Declared last: drained before the rest goes.
    std::unique_ptr<SerialQueue> checks_;
};

} // namespace orvane
