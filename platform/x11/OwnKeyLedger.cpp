/*
 * Keeps expectations for key events this process posted and uses each one up when its event
 * arrives. Both methods drop entries older than a second while holding the mutex.
 */
#include "platform/x11/OwnKeyLedger.h"

#include <algorithm>

namespace orvane {

void OwnKeyLedger::expect(unsigned xKeyCode, bool press)
{
    std::lock_guard lock(mutex_);
    dropStale();
    const auto now = std::chrono::steady_clock::now();
    entries_.push_back({xKeyCode, press, Channel::raw, now});
    // A press is also expected on the grabbed channel; a release is expected on the raw channel
    // only.
    if (press)
        entries_.push_back({xKeyCode, press, Channel::grabbed, now});
}

bool OwnKeyLedger::take(unsigned xKeyCode, bool press, Channel channel)
{
    std::lock_guard lock(mutex_);
    dropStale();
    // The first match, which is the oldest, is removed, so two identical posts are matched one
    // each.
    auto it = std::find_if(entries_.begin(), entries_.end(),
        [&](const Entry& e) { return e.keyCode == xKeyCode && e.press == press && e.channel == channel; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

void OwnKeyLedger::dropStale()
{
    const auto limit = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Entries are appended in time order, so every stale one sits at the front.
    while (!entries_.empty() && entries_.front().at < limit)
        entries_.pop_front();
}

} // namespace orvane
