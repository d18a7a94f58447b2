/*
 * Talks to MPRIS media players on a D-Bus connection. players() lists the bus names, asks each
 * matching player for its PlaybackStatus, and maps each answer to playing, paused or stopped;
 * every request is sent before any reply is awaited. pause and play send one Player method to a
 * single named player and wait for its reply. Each call is bounded by timeoutMs_, and failures are
 * logged and reported through the return value rather than thrown.
 */
#include "platform/mpris/MprisPlayers.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "core/common/CoreLog.h"

namespace orvane::mpris {

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Logs a text only the first time it is seen. The set and mutex are function statics shared by
// every caller and thread, and the log call sits outside the lock, so the lock covers only the
// insert.
void warnOnce(const std::string& text)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        std::lock_guard lock(mutex);
        if (!said.insert(text).second)
            return;
    }
    CoreLog::warn(text);
}

// Logs why a call failed; a time-out names the limit in whole seconds.
void warnFailure(const std::string& player, const QDBusError& error, int timeoutMs)
{
    // NoReply, Timeout and TimedOut all count as a time-out. With the default 2000 ms the message
    // says 2 s, and a limit under 1000 ms prints 0.
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout
        || error.type() == QDBusError::TimedOut)
        CoreLog::warn(
            "Пауза медиа: проигрыватель " + player + " не ответил за " + std::to_string(timeoutMs / 1000) + " с");
    else
        CoreLog::warn("Пауза медиа: проигрыватель " + player + " ответил ошибкой " + error.name().toStdString());
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus))
    , timeoutMs_(timeoutMs)
{
}

std::optional<std::vector<MediaPlayerState>> MprisPlayers::players()
{
    if (!bus_.isConnected()) {
        warnOnce("Пауза медиа недоступна: нет сеансовой шины D-Bus");
        return std::nullopt;
    }
    auto list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // The call is sent asynchronously with an explicit limit and then waited for, so a stalled bus
    // daemon costs at most timeoutMs_.
    QDBusPendingReply<QStringList> names = bus_.asyncCall(list, timeoutMs_);
    names.waitForFinished();
    if (names.isError()) {
        CoreLog::warn("Пауза медиа: список проигрывателей недоступен (" + names.error().name().toStdString() + ")");
        return std::nullopt;
    }

    struct Asked {
        std::string player;
        QDBusPendingCall call;
    };
    std::vector<Asked> asked;
    QStringList players = names.value();
    // Sorting makes the order of the returned states follow the bus names rather than the daemon's
    // listing order.
    players.sort();
    for (const QString& name : players) {
        if (!name.startsWith(prefix))
            continue;
        auto get = QDBusMessage::createMethodCall(
            name, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << playerInterface << QStringLiteral("PlaybackStatus");
        // Every Get is sent before any reply is awaited, so the players' time-outs run side by
        // side rather than one after another. The stored name drops the prefix:
        // 'org.mpris.MediaPlayer2.foo' becomes 'foo'.
        asked.push_back({name.mid(prefix.size()).toStdString(), bus_.asyncCall(get, timeoutMs_)});
    }

    std::vector<MediaPlayerState> states;
    for (auto& a : asked) {
        QDBusPendingReply<QDBusVariant> reply = a.call;
        reply.waitForFinished();
        // A player that fails or times out is logged and left out of the result, and the rest of
        // the listing still succeeds.
        if (reply.isError()) {
            warnFailure(a.player, reply.error(), timeoutMs_);
            continue;
        }
        const QString status = reply.value().variant().toString();
        // Any status other than Playing or Paused, including an empty or non-string value, maps to
        // stopped.
        auto s = status == QLatin1String("Playing") ? MediaPlayerState::Status::playing
            : status == QLatin1String("Paused")     ? MediaPlayerState::Status::paused
                                                    : MediaPlayerState::Status::stopped;
        states.push_back({a.player, s});
    }
    return states;
}

// Shared by pause and play: rebuilds the full bus name from the short player name and calls the
// method on the Player interface. Returns false when the bus is absent or the call fails; only a
// failed call is logged.
bool MprisPlayers::command(const std::string& player, const char* method)
{
    if (!bus_.isConnected())
        return false;
    auto call = QDBusMessage::createMethodCall(
        prefix + QString::fromStdString(player), objectPath, playerInterface, QString::fromLatin1(method));
    QDBusPendingCall pending = bus_.asyncCall(call, timeoutMs_);
    pending.waitForFinished();
    if (pending.isError()) {
        warnFailure(player, pending.error(), timeoutMs_);
        return false;
    }
    return true;
}

bool MprisPlayers::pause(const std::string& player)
{
    return command(player, "Pause");
}

bool MprisPlayers::play(const std::string& player)
{
    return command(player, "Play");
}

} // namespace orvane::mpris
