// Media players over a private D-Bus session with fake players in python3-dbus.

#include "platform/mpris/MprisPlayers.h"

#include <fstream>
#include <memory>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>

#include <gtest/gtest.h>

#include "core/tests/support/TempFolder.h"
#include "platform/audio/MediaPlayback.h"
#include "platform/tests/audio/ChildProcess.h"
#include "platform/tests/audio/LogCapture.h"

namespace orvane {
namespace {

using test::ChildProcess;
using Status = MediaPlayerState::Status;

// Runs one private dbus-daemon for the whole suite and shares it between tests. Each test connects
// to it under a fixed name and starts the fake players it needs.
class MprisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Heap objects in static pointers last across all tests and are deleted in
        // TearDownTestSuite.
        folder = new test::TempFolder;
        const auto config = *folder / "bus.conf";
        // The policy lets any client own any name and send anywhere, so the fake players can claim
        // their org.mpris.MediaPlayer2 names.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              << "<busconfig><type>session</type><listen>unix:path=" << (*folder / "bus").string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        daemon = new ChildProcess(
            {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=1"}, true);
        // With --print-address=1 the daemon writes its address as its first output line. With no
        // line within five seconds the address stays empty, and SetUp then fails every test.
        address = daemon->readLine(5).value_or("");
        // The fake players find the bus through the usual variable.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        // Qt keeps a named connection until it is disconnected by that name; here that happens
        // before the daemon is stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("orvane-test"));
        delete daemon;
        daemon = nullptr;
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(address.empty()) << "the bus daemon did not start"; }

    std::unique_ptr<ChildProcess> startPlayer(const std::string& name, const std::string& status, bool hang = false)
    {
        // ORVANE_FAKE_PLAYER is a macro holding the script's path. The "hang" argument makes the
        // player leave calls unanswered.
        std::vector<std::string> argv{"/usr/bin/python3", ORVANE_FAKE_PLAYER, name, status};
        if (hang)
            argv.push_back("hang");
        auto player = std::make_unique<ChildProcess>(argv, true);
        // Waits up to ten seconds for the script's "ready" line, so no test queries a player
        // before it has said so.
        EXPECT_EQ(player->readLine(10), "ready") << name;
        return player;
    }
    QString status(const std::string& name)
    {
        // Calls the fake player's test-only Status method, blocking for at most 2000 ms. An error
        // or time-out reads as "?", which matches no expected status.
        auto call = QDBusMessage::createMethodCall(QString::fromStdString("org.mpris.MediaPlayer2." + name),
            "/org/mpris/MediaPlayer2", "org.orvane.Test", "Status");
        QDBusReply<QString> reply = bus.call(call, QDBus::Block, 2000);
        return reply.isValid() ? reply.value() : QString("?");
    }

    static inline test::TempFolder* folder = nullptr;
    static inline ChildProcess* daemon = nullptr;
    static inline std::string address;
    // Qt returns the open connection when one of this name already exists, so the tests reuse the
    // connection made by the first one.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("orvane-test"));
    test::LogCapture log;
};

TEST_F(MprisTest, ListsThePlayersAndTheirStatus)
{
    auto vlc = startPlayer("vlc", "Playing");
    auto mpv = startPlayer("mpv", "Stopped");
    mpris::MprisPlayers players(bus);
    auto all = players.players();
    ASSERT_TRUE(all);
    // The expected list is in name order, not in the order the players were started.
    EXPECT_EQ(*all, (std::vector<MediaPlayerState>{{"mpv", Status::stopped}, {"vlc", Status::playing}}));
}

TEST_F(MprisTest, PausesThePlayingPlayerAndResumesIt)
{
    auto vlc = startPlayer("vlc", "Playing");
    auto mpv = startPlayer("mpv", "Paused");
    mpris::MprisPlayers players(bus);
    MediaPlayback playback(players);
    playback.pauseIfPlaying();
    EXPECT_EQ(status("vlc"), "Paused");
    EXPECT_TRUE(log.contains("Медиа на паузе на время записи (vlc)"));
    playback.resume();
    EXPECT_EQ(status("vlc"), "Playing");
    EXPECT_EQ(status("mpv"), "Paused") << "what the user had paused stays paused";
    // Each call the fake player received is read back from its output in order: one Pause, then
    // one Play.
    EXPECT_EQ(vlc->readLine(2), "Pause");
    EXPECT_EQ(vlc->readLine(2), "Play");
}

TEST_F(MprisTest, APlayerThatHangsCostsAtMostTheLimit)
{
    auto stuck = startPlayer("stuck", "Playing", true);
    // The second argument is the per-call limit, which the log line below reports as 1 s.
    mpris::MprisPlayers players(bus, 1000);
    MediaPlayback playback(players);
    const auto began = std::chrono::steady_clock::now();
    playback.pauseIfPlaying();
    // The player never answers: without the limit the call would wait for
    // D-Bus's own 25 s; the log line below names the limit that ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(12));
    EXPECT_TRUE(playback.pausedPlayers().empty()) << "a pause without answer is not remembered";
    EXPECT_TRUE(log.contains("Пауза медиа: проигрыватель stuck не ответил за 1 с"));
}

TEST_F(MprisTest, NoBusMeansNothingToPause)
{
    // This connection object was never opened, so both calls must report failure instead of
    // blocking.
    mpris::MprisPlayers players(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_FALSE(players.players());
    EXPECT_FALSE(players.pause("vlc"));
}

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    // The application object is created before any test because Qt's D-Bus classes need one.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
