#pragma once

// Pauses the media that plays while the microphone records and resumes it
// afterwards: only players that were playing are paused, and only those that
// are still paused (and not displaced by another player the user started)
// are played again. Operations run one at a time; each blocks while the
// players answer (at most 2 s a request).

#include <mutex>
#include <string>
#include <vector>

namespace orvane {

class MediaPlayers;

class MediaPlayback {
public:
    explicit MediaPlayback(MediaPlayers& players);

    // Pauses every playing player and remembers those that accepted. Does
    // nothing while an earlier pause has not been resumed.
    void pauseIfPlaying();
    // Plays the remembered players again when they are still paused and no
    // other player plays now. Always forgets them.
    void resume();
    std::vector<std::string> pausedPlayers() const;

private:
    MediaPlayers& players_;
    mutable std::mutex mutex_;
    std::vector<std::string> paused_;
};

} // namespace orvane
