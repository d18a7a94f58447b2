/*
 * Keeps, in paused_ under mutex_, the names of the players it paused, from one pause until the
 * matching resume. The lock is held while the players answer, so a pause and a resume never
 * interleave.
 */
#include "platform/audio/MediaPlayback.h"

#include <algorithm>

#include "core/common/CoreLog.h"
#include "platform/MediaPlayers.h"

namespace orvane {

using Status = MediaPlayerState::Status;

MediaPlayback::MediaPlayback(MediaPlayers& players)
    : players_(players)
{
}

void MediaPlayback::pauseIfPlaying()
{
    std::lock_guard lock(mutex_);
    // A pause that was not yet resumed is left as it is, so the list stays the one from the first
    // call.
    if (!paused_.empty())
        return;
    auto players = players_.players();
    if (!players)
        return;
    for (auto& p : *players)
        if (p.status == Status::playing && players_.pause(p.player))
            paused_.push_back(p.player);
    if (paused_.empty())
        return;
    std::string names;
    for (auto& name : paused_)
        names += (names.empty() ? "" : ", ") + name;
    CoreLog::info("Медиа на паузе на время записи (" + names + ")");
}

void MediaPlayback::resume()
{
    std::vector<std::string> paused;
    std::lock_guard lock(mutex_);
    // Swapping empties paused_ at once, so every path below forgets the players, even when the
    // player list cannot be read.
    paused.swap(paused_);
    if (paused.empty())
        return;
    auto players = players_.players();
    if (!players)
        return;
    auto ours = [&](const std::string& name) { return std::find(paused.begin(), paused.end(), name) != paused.end(); };
    // The user started another player meanwhile: theirs plays, ours stays quiet.
    for (auto& p : *players)
        if (p.status == Status::playing && !ours(p.player))
            return;
    for (auto& p : *players)
        if (p.status == Status::paused && ours(p.player))
            players_.play(p.player);
}

std::vector<std::string> MediaPlayback::pausedPlayers() const
{
    std::lock_guard lock(mutex_);
    return paused_;
}

} // namespace orvane
