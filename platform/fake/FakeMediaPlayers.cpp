/*
 * Test double for media players that holds a name-sorted list of player states, a set of players
 * that refuse commands and an unreachable switch, all behind one mutex. players(), pause() and
 * play() log each request into requests_ before any failure check, so a test also sees attempts
 * that failed. pause and play share command(), which sets the named player's status only when the
 * players are reachable, the player is not refusing and it is present.
 */
#include "platform/fake/FakeMediaPlayers.h"

#include <algorithm>

namespace orvane::fake {

void FakeMediaPlayers::setPlayer(const std::string& player, Status status)
{
    std::lock_guard lock(mutex_);
    // An existing player keeps its place in the list and only gets the new status.
    for (auto& p : players_)
        if (p.player == player) {
            p.status = status;
            return;
        }
    players_.push_back({player, status});
    // Re-sorted by name after each addition, so players() returns them alphabetically whatever
    // order the test added them in.
    std::sort(players_.begin(), players_.end(), [](auto& a, auto& b) { return a.player < b.player; });
}

void FakeMediaPlayers::removePlayer(const std::string& player)
{
    std::lock_guard lock(mutex_);
    // Removing a name that is absent changes nothing.
    std::erase_if(players_, [&](auto& p) { return p.player == player; });
}

void FakeMediaPlayers::setUnreachable(bool unreachable)
{
    std::lock_guard lock(mutex_);
    unreachable_ = unreachable;
}

void FakeMediaPlayers::refuseCommands(const std::string& player)
{
    std::lock_guard lock(mutex_);
    // No method here removes a name from this set, so a player refuses for the rest of the
    // object's life.
    refusing_.insert(player);
}

std::optional<FakeMediaPlayers::Status> FakeMediaPlayers::status(const std::string& player) const
{
    std::lock_guard lock(mutex_);
    for (auto& p : players_)
        if (p.player == player)
            return p.status;
    return std::nullopt;
}

std::vector<std::string> FakeMediaPlayers::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::vector<MediaPlayerState>> FakeMediaPlayers::players()
{
    std::lock_guard lock(mutex_);
    // Logged even while unreachable.
    requests_.push_back("players");
    if (unreachable_)
        return std::nullopt;
    return players_;
}

bool FakeMediaPlayers::command(const std::string& verb, const std::string& player, Status result)
{
    std::lock_guard lock(mutex_);
    // Recorded before the checks, so refused and failed commands appear in requests() too.
    requests_.push_back(verb + " " + player);
    if (unreachable_ || refusing_.count(player))
        return false;
    for (auto& p : players_)
        if (p.player == player) {
            p.status = result;
            return true;
        }
    // An unknown player fails the command and is not added.
    return false;
}

bool FakeMediaPlayers::pause(const std::string& player)
{
    return command("pause", player, Status::paused);
}

bool FakeMediaPlayers::play(const std::string& player)
{
    return command("play", player, Status::playing);
}

} // namespace orvane::fake
