/*
 * Tests MediaPlayback against FakeMediaPlayers. The fake lets a test set each player's status,
 * refuse commands, remove players or be unreachable, and it records every request as a string:
 * "players" for a listing, "pause X" and "play X". `pauseIfPlaying` lists the players, pauses
 * those playing and remembers the ones it paused. `resume` lists again, plays only remembered
 * players still paused, and then forgets them. The fixture captures the log to check the pause
 * announcement.
 */
#include "platform/audio/MediaPlayback.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeMediaPlayers.h"
#include "platform/tests/audio/LogCapture.h"

namespace orvane {
namespace {

using fake::FakeMediaPlayers;
using Status = MediaPlayerState::Status;
using Requests = std::vector<std::string>;

class MediaPlaybackTest : public ::testing::Test {
protected:
    test::LogCapture log;
    FakeMediaPlayers players;
    // This is declared after `players` because it is built from it, and members are constructed in
    // declaration order.
    MediaPlayback playback{players};
};

TEST_F(MediaPlaybackTest, PausesWhatPlaysAndResumesIt)
{
    players.setPlayer("vlc", Status::playing);
    players.setPlayer("spotify", Status::paused);
    playback.pauseIfPlaying();
    EXPECT_EQ(players.status("vlc"), Status::paused);
    // Only vlc is remembered; spotify was already paused.
    EXPECT_EQ(playback.pausedPlayers(), Requests{"vlc"});
    EXPECT_TRUE(log.contains("Медиа на паузе на время записи (vlc)"));
    playback.resume();
    EXPECT_EQ(players.status("vlc"), Status::playing);
    EXPECT_EQ(players.status("spotify"), Status::paused) << "never touched";
    // Resume lists the players again before it plays, so it sees their current status rather than
    // what it saw when pausing.
    EXPECT_EQ(players.requests(), (Requests{"players", "pause vlc", "players", "play vlc"}));
    EXPECT_TRUE(playback.pausedPlayers().empty());
}

TEST_F(MediaPlaybackTest, NothingPlayingMeansOneQuestionAndNothingToResume)
{
    players.setPlayer("vlc", Status::paused);
    playback.pauseIfPlaying();
    playback.resume();
    // With nothing paused, resume sends no request at all, not even a listing.
    EXPECT_EQ(players.requests(), Requests{"players"});
}

TEST_F(MediaPlaybackTest, ASecondPauseBeforeResumeDoesNothing)
{
    players.setPlayer("vlc", Status::playing);
    playback.pauseIfPlaying();
    players.setPlayer("mpv", Status::playing);
    // While a pause is outstanding, a second call sends nothing, so mpv, started after the first
    // call, keeps playing.
    playback.pauseIfPlaying();
    EXPECT_EQ(players.requests(), (Requests{"players", "pause vlc"}));
    EXPECT_EQ(players.status("mpv"), Status::playing);
}

TEST_F(MediaPlaybackTest, ResumeLeavesThePlayersAloneWhenTheUserTookOver)
{
    struct Case {
        const char* what;
        std::function<void(FakeMediaPlayers&)> meanwhile;
        Status vlcAfter;
    };
    // In all three cases resume must send no play. The user resumed vlc, another player started
    // (vlc stays paused), or the user stopped vlc.
    const Case cases[] = {
        {"resumed by hand", [](auto& p) { p.setPlayer("vlc", Status::playing); }, Status::playing},
        {"switched to another player", [](auto& p) { p.setPlayer("mpv", Status::playing); }, Status::paused},
        {"stopped by hand", [](auto& p) { p.setPlayer("vlc", Status::stopped); }, Status::stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fake so earlier requests do not show in this case's list.
        FakeMediaPlayers fresh;
        MediaPlayback media(fresh);
        fresh.setPlayer("vlc", Status::playing);
        media.pauseIfPlaying();
        c.meanwhile(fresh);
        media.resume();
        EXPECT_EQ(fresh.status("vlc"), c.vlcAfter);
        for (auto& r : fresh.requests())
            EXPECT_FALSE(r.starts_with("play ")) << r;
        EXPECT_TRUE(media.pausedPlayers().empty()) << "every resume forgets";
    }
}

TEST_F(MediaPlaybackTest, APlayerThatRefusesThePauseIsNotRemembered)
{
    players.setPlayer("vlc", Status::playing);
    players.refuseCommands("vlc");
    playback.pauseIfPlaying();
    EXPECT_TRUE(playback.pausedPlayers().empty());
    playback.resume();
    EXPECT_EQ(players.requests(), (Requests{"players", "pause vlc"}));
    // A refused pause logs nothing and is not remembered, so resume sends no further request.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MediaPlaybackTest, PausesEveryPlayingPlayerAndResumesThoseStillPaused)
{
    players.setPlayer("vlc", Status::playing);
    players.setPlayer("mpv", Status::playing);
    playback.pauseIfPlaying();
    // The names come out as mpv, vlc even though vlc was added first.
    EXPECT_TRUE(log.contains("Медиа на паузе на время записи (mpv, vlc)"));
    // A remembered player that has gone must not stop vlc from being resumed.
    players.removePlayer("mpv"); // closed meanwhile
    playback.resume();
    EXPECT_EQ(players.status("vlc"), Status::playing);
}

TEST_F(MediaPlaybackTest, UnreachablePlayersAreNeverPaused)
{
    players.setPlayer("vlc", Status::playing);
    // When unreachable, nothing is paused. Later, an unreachable resume leaves vlc paused but
    // still forgets it.
    players.setUnreachable(true);
    playback.pauseIfPlaying();
    EXPECT_TRUE(playback.pausedPlayers().empty());
    players.setUnreachable(false);
    playback.pauseIfPlaying();
    players.setUnreachable(true);
    playback.resume();
    EXPECT_TRUE(playback.pausedPlayers().empty());
    EXPECT_EQ(players.status("vlc"), Status::paused);
}

} // namespace
} // namespace orvane
