#pragma once

// The observed states of a fixed list of permissions, kept current while the
// user works in the desktop's settings: refreshed when the application becomes
// active and, during a watch, every second (at most 180 times, ending as soon
// as the watched permission is granted). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Permissions.h"

namespace orvane {

class PermissionsMonitor {
public:
    static constexpr int maxPolls = 180;

    // Stores the list and refreshes once.
    PermissionsMonitor(std::vector<SystemPermission> permissions, Permissions& permissions_, Scheduler& scheduler);
    ~PermissionsMonitor();

    const std::vector<SystemPermission>& permissions() const { return list_; }
    const std::map<SystemPermission, PermissionStatus>& statuses() const { return statuses_; }
    // Called after `statuses` changed (once per refresh that changed one).
    void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }

    // Re-reads every watched status; only real changes notify.
    void refresh();
    // The application came to the front: refresh.
    void applicationBecameActive() { refresh(); }
    // The recorded status, or the live one for a permission not watched.
    PermissionStatus status(SystemPermission permission);
    bool isGranted(SystemPermission permission) { return status(permission) == PermissionStatus::granted; }
    // The watched permissions, in order, that are not granted.
    std::vector<SystemPermission> missing();
    bool allGranted() { return missing().empty(); }

    // Asks or opens the settings, refreshes, and watches the permission until
    // it is granted; returns at once.
    void requestOrOpenSettings(SystemPermission permission);
    // Polls every second, replacing an earlier watch; `until` none: until all
    // are granted.
    void watch(std::optional<SystemPermission> until);
    bool isWatching() const { return pollTimer_.has_value(); }

private:
    void poll(std::optional<SystemPermission> until, int done, std::uint64_t generation);

    std::vector<SystemPermission> list_;
    Permissions& permissions_;
    Scheduler& scheduler_;
    std::map<SystemPermission, PermissionStatus> statuses_;
    std::function<void()> onChange_;
    std::optional<Scheduler::TimerId> pollTimer_;
    std::uint64_t generation_ = 0;
    // Lets scheduled work see that the monitor is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
