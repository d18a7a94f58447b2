#pragma once

// Where the permissions' states come from and how each is asked for: the
// desktop's side of the privacy permissions. Main thread only.

#include <functional>

#include "platform/SystemPermission.h"

namespace orvane {

class PermissionProbe {
public:
    virtual ~PermissionProbe() = default;
    // The live state, read on every call.
    virtual PermissionStatus status(SystemPermission permission) = 0;
    // Asks without waiting for the user (for the four kinds whose answer is
    // not awaited); whether the permission is granted right after.
    virtual bool requestWithoutWaiting(SystemPermission permission) = 0;
    // Asks and calls `answer` on the main thread with the user's answer
    // (microphone, speech recognition).
    virtual void requestAndWait(SystemPermission permission, std::function<void(bool granted)> answer) = 0;
    // Opens the desktop's settings for the permission, or in-app help.
    virtual void openSettings(SystemPermission permission) = 0;
};

} // namespace orvane
