/*
 * Keeps the last seen version as a string in the defaults store under the tracker's key. `pending`
 * compares that version with the changelog, and `markSeen` overwrites it.
 */
#include "core/changelog/WhatsNewTracker.h"

#include "core/common/DefaultsStore.h"

namespace orvane {

WhatsNewTracker::WhatsNewTracker(DefaultsStore& defaults, std::string key)
    : defaults_(&defaults)
    , key_(std::move(key))
{
}

std::optional<std::string> WhatsNewTracker::lastSeenVersion() const
{
    return defaults_->string(key_);
}

std::vector<Changelog::Release> WhatsNewTracker::pending(const Changelog& changelog, std::string_view current) const
{
    auto last = lastSeenVersion();
    // A missing value, or one that is not a string, yields no releases.
    if (!last)
        return {};
    return changelog.releasesAfter(*last, current);
}

void WhatsNewTracker::markSeen(std::string_view version)
{
    defaults_->set(key_, std::string(version));
}

} // namespace orvane
