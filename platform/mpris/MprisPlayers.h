#pragma once

// The desktop's media players over D-Bus (MPRIS): every bus name under
// "org.mpris.MediaPlayer2." is a player; its PlaybackStatus tells whether it
// plays; Pause and Play command it. Every call is limited to 2 s, so a player
// that hangs costs at most that; the players are asked all at once.
// Blocking; meant for a worker thread (QtDBus needs a Qt application object
// to exist, but no event loop on the calling thread).

#include <QDBusConnection>

#include "platform/MediaPlayers.h"

namespace orvane::mpris {

class MprisPlayers final : public MediaPlayers {
public:
    // `bus`: the session bus unless a test gives its own.
    explicit MprisPlayers(QDBusConnection bus = QDBusConnection::sessionBus(), int timeoutMs = 2000);

    std::optional<std::vector<MediaPlayerState>> players() override;
    bool pause(const std::string& player) override;
    bool play(const std::string& player) override;

private:
    bool command(const std::string& player, const char* method);

    QDBusConnection bus_;
    int timeoutMs_;
};

} // namespace orvane::mpris
