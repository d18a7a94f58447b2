#pragma once

// The desktop's media players, as far as pausing them during a dictation
// needs: which players there are and whether each plays, pause, play. Each
// request is answered within 2 s; a player that does not answer in time
// counts as failed.

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct MediaPlayerState {
    enum class Status { playing, paused, stopped };

    // The player's name on the bus, without the common prefix ("vlc").
    std::string player;
    Status status = Status::stopped;

    friend bool operator==(const MediaPlayerState&, const MediaPlayerState&) = default;
};

class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;
    // Every player and its status, in a stable order; absent when the players
    // cannot be asked at all. A player that does not answer is left out.
    virtual std::optional<std::vector<MediaPlayerState>> players() = 0;
    // True when the player accepted the command.
    virtual bool pause(const std::string& player) = 0;
    virtual bool play(const std::string& player) = 0;
};

} // namespace orvane
