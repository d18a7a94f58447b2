#pragma once

// The application's own login item: whether the desktop starts it when the
// user logs in. On Linux an XDG autostart entry.

namespace orvane {

class Autostart {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~Autostart() = default;
    virtual Status status() const = 0;
    // Throw OrvaneError when the desktop refuses.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    // Opens the desktop's own settings of the programs started at login;
    // false when the desktop has none (nothing opens).
    virtual bool openSystemSettings() = 0;
};

} // namespace orvane
