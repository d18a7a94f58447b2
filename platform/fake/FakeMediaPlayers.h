#pragma once

// Media players for tests: players and their status are set by the test;
// pause and play change the status as a real player would; every request is
// recorded ("players", "pause vlc", "play vlc"). Safe from any thread.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MediaPlayers.h"

namespace orvane::fake {

class FakeMediaPlayers final : public MediaPlayers {
public:
    using Status = MediaPlayerState::Status;

    void setPlayer(const std::string& player, Status status);
    void removePlayer(const std::string& player);
    // The players cannot be asked at all (no bus).
    void setUnreachable(bool unreachable);
    // The player answers its commands with an error.
    void refuseCommands(const std::string& player);
    std::optional<Status> status(const std::string& player) const;
    std::vector<std::string> requests() const;

    std::optional<std::vector<MediaPlayerState>> players() override;
    bool pause(const std::string& player) override;
    bool play(const std::string& player) override;

private:
    bool command(const std::string& verb, const std::string& player, Status result);

    mutable std::mutex mutex_;
    std::vector<MediaPlayerState> players_;
    std::set<std::string> refusing_;
    bool unreachable_ = false;
    std::vector<std::string> requests_;
};

} // namespace orvane::fake
