#pragma once

// Reading, requesting and sending the user to the settings of one privacy
// permission, and the flag that remembers that the application has asked
// ("tarvikkit.permission.requested.<id>" in the defaults). Main thread only.

#include <functional>

#include "core/common/DefaultsStore.h"
#include "core/common/Scheduler.h"
#include "platform/PermissionProbe.h"

namespace orvane {

class Permissions {
public:
    Permissions(PermissionProbe& probe, DefaultsStore& defaults, Scheduler& scheduler);

    PermissionStatus status(SystemPermission permission) { return probe_.status(permission); }
    bool isGranted(SystemPermission permission) { return status(permission) == PermissionStatus::granted; }
    bool wasRequested(SystemPermission permission) const;
    void markRequested(SystemPermission permission);

    // Asks in the application; `done` gets whether it is granted.
    void request(SystemPermission permission, std::function<void(bool)> done);
    // Opens the permission's settings, first asking once when it was never
    // asked and the kind has no waited request.
    void openSettings(SystemPermission permission);
    // Asks, or sends the user to the settings, whichever fits; `done` runs
    // when the sequence has finished (after the 1.5 s look, when there is one).
    void requestOrOpenSettings(SystemPermission permission, std::function<void()> done = nullptr);

private:
    bool requestWithoutWaiting(SystemPermission permission);

    PermissionProbe& probe_;
    DefaultsStore& defaults_;
    Scheduler& scheduler_;
};

} // namespace orvane
