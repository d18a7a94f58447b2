/*
 * Keeps a cached status per listed permission and calls onChange_ when a refresh finds a
 * difference. Asking goes through Permissions on a posted task, then a one-second poll chain
 * re-reads the statuses until the permission is granted or maxPolls ticks pass. Scheduled lambdas
 * hold a weak_ptr to alive_, and poll callbacks also hold a generation number, so work left from a
 * destroyed monitor or a replaced watch does nothing.
 */
#include "platform/PermissionsMonitor.h"

namespace orvane {

PermissionsMonitor::PermissionsMonitor(
    std::vector<SystemPermission> permissions, Permissions& permissions_, Scheduler& scheduler)
    : list_(std::move(permissions))
    , permissions_(permissions_)
    , scheduler_(scheduler)
{
    refresh();
}

PermissionsMonitor::~PermissionsMonitor()
{
    *alive_ = false;
    if (pollTimer_)
        scheduler_.cancel(*pollTimer_);
}

void PermissionsMonitor::refresh()
{
    bool changed = false;
    for (auto permission : list_) {
        const PermissionStatus now = permissions_.status(permission);
        auto it = statuses_.find(permission);
        // The first refresh finds no entries, so every listed permission counts as changed; the
        // constructor's refresh runs before any callback can be set.
        if (it != statuses_.end() && it->second == now)
            continue;
        statuses_[permission] = now;
        changed = true;
    }
    if (changed && onChange_)
        onChange_();
}

PermissionStatus PermissionsMonitor::status(SystemPermission permission)
{
    if (auto it = statuses_.find(permission); it != statuses_.end())
        return it->second;
    return permissions_.status(permission);
}

std::vector<SystemPermission> PermissionsMonitor::missing()
{
    std::vector<SystemPermission> out;
    for (auto permission : list_) {
        if (!isGranted(permission))
            out.push_back(permission);
    }
    return out;
}

void PermissionsMonitor::requestOrOpenSettings(SystemPermission permission)
{
    std::weak_ptr<bool> alive = alive_;
    scheduler_.post([this, alive, permission] {
        if (!alive.lock() || !*alive.lock())
            return;
        permissions_.requestOrOpenSettings(permission, [this, alive, permission] {
            auto living = alive.lock();
            if (!living || !*living)
                return;
            // The copy taken before refreshing tells whether refresh already notified.
            const auto before = statuses_;
            refresh();
            // The request set the permission's asked-for flag, which the
            // rows show too ("Открыть настройки" from now on).
            if (statuses_ == before && onChange_)
                onChange_();
            if (!isGranted(permission))
                watch(permission);
        });
    });
}

void PermissionsMonitor::watch(std::optional<SystemPermission> until)
{
    if (pollTimer_)
        scheduler_.cancel(*pollTimer_);
    // The new generation makes a callback of the cancelled watch that still runs do nothing.
    const std::uint64_t generation = ++generation_;
    poll(until, 0, generation);
}

void PermissionsMonitor::poll(std::optional<SystemPermission> until, int done, std::uint64_t generation)
{
    // `done` counts ticks; with maxPolls 180 at 1 s each, a watch ends after about three minutes.
    if (done >= maxPolls) {
        pollTimer_.reset();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    pollTimer_ = scheduler_.after(1.0, [this, alive, until, done, generation] {
        auto living = alive.lock();
        if (!living || !*living || generation != generation_)
            return;
        refresh();
        const bool finished = until ? isGranted(*until) : missing().empty();
        if (finished) {
            pollTimer_.reset();
            return;
        }
        poll(until, done + 1, generation);
    });
}

} // namespace orvane
