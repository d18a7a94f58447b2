/*
 * Checks the desktop audio effects end to end. A fixture builds fake input and output devices,
 * fake media players and a defaults store, and hands them to one DesktopAudioEffectParts. A
 * SystemAudioEffects shares those parts and runs its work on an InlineAudioQueue, and each test
 * drives the effects and then inspects the fakes. The store holds the crash records: the tests
 * expect a record while a change is in place and none after a full restore, so anyRecord tells
 * whether anything is still to undo. restorePending and repairAfterCrash are called directly for
 * the restores that could not finish at once.
 */
#include "app/wiring/DesktopAudioEffectParts.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/common/DefaultsStore.h"
#include "platform/audio/SavedDeviceState.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeMediaPlayers.h"

namespace orvane {
namespace {

using Status = fake::FakeMediaPlayers::Status;
namespace Saved = SavedDeviceState;

// The dictation's sound changes end to end: SystemAudioEffects over the
// audio layer's parts over fake devices and players.
class DesktopAudioEffectsTest : public ::testing::Test {
protected:
    DesktopAudioEffectsTest()
    {
        // Device 1 is the default microphone at half volume. Device 2, the USB one, starts at 0.3,
        // which is the value a restore must bring back.
        devices.addInput({1, "builtin-mic", "Встроенный микрофон", false, true}, 0.5f);
        devices.addInput({2, "usb-mic", "USB микрофон", false, false}, 0.3f);
        devices.setDefaultInput(1);
        // The speakers start at 0.8 and unmuted, so both a lowered volume and a mute can be seen
        // and undone.
        devices.addOutput({10, "speakers"}, 0.8f, false);
        devices.setDefaultOutput(10);
        // One player is playing and one is paused, so a pause must stop only the playing one and a
        // restore must resume only that one.
        players.setPlayer("mpv", Status::playing);
        players.setPlayer("vlc", Status::paused);
    }

    // True while any of the three crash-record keys is in the store. False means every change was
    // undone or never made.
    bool anyRecord() const
    {
        return store.value(Saved::savedInputVolumeKey).has_value()
            || store.value(Saved::duckedOutputVolumeKey).has_value() || store.value(Saved::mutedOutputKey).has_value();
    }

    DefaultsStore store;
    fake::FakeAudioDevices devices;
    fake::FakeMediaPlayers players;
    // The parts are shared, so the tests can call restorePending on the same object the effects
    // use.
    std::shared_ptr<DesktopAudioEffectParts> parts = std::make_shared<DesktopAudioEffectParts>(devices, store, players);
    // The tests read the fakes right after each effects call, with no wait, so they rely on this
    // queue having run the work by then.
    SystemAudioEffects effects{parts, std::make_shared<InlineAudioQueue>()};
};

TEST_F(DesktopAudioEffectsTest, EveryChangeIsMadeAndUndone)
{
    effects.boostInput("usb-mic", 0.9f);
    effects.quietPlayback(PlaybackAction::lower);
    effects.quietPlayback(PlaybackAction::pause);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.9f);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("builtin-mic"), 0.5f) << "only the selected microphone";
    // The speakers go from 0.8 to 0.2, a quarter of their volume.
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.2f);
    EXPECT_EQ(players.status("mpv"), Status::paused);
    EXPECT_TRUE(anyRecord()) << "crash records are written before the changes";

    effects.restoreAll();
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.8f);
    EXPECT_EQ(players.status("mpv"), Status::playing);
    EXPECT_EQ(players.status("vlc"), Status::paused) << "the user's paused player stays paused";
    EXPECT_FALSE(anyRecord());
}

TEST_F(DesktopAudioEffectsTest, VolumesTheUserSetDuringTheRecordingAreKept)
{
    effects.boostInput(std::nullopt, 0.9f);
    effects.quietPlayback(PlaybackAction::lower);
    // The user changes both volumes while the effects are active. restoreAll is expected to keep
    // these values rather than the saved 0.8 and 0.5.
    devices.setOutputVolume(10, 0.6f);
    devices.setInputVolume(1, 0.7f);
    effects.restoreAll();
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.6f);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("builtin-mic"), 0.7f);
    EXPECT_FALSE(anyRecord());
}

TEST_F(DesktopAudioEffectsTest, MuteLeavesAnOutputTheUserHadMutedAlone)
{
    effects.quietPlayback(PlaybackAction::mute);
    EXPECT_EQ(devices.mutedOf("speakers"), true);
    effects.restoreAll();
    EXPECT_EQ(devices.mutedOf("speakers"), false);

    // Here the user has muted the speakers before the effect, so the mute changes nothing and the
    // restore must not unmute them.
    devices.setOutputMuted(10, true);
    effects.quietPlayback(PlaybackAction::mute);
    effects.restoreAll();
    EXPECT_EQ(devices.mutedOf("speakers"), true);
}

TEST_F(DesktopAudioEffectsTest, ARestoreWaitingForAnUnpluggedDeviceFinishesWhenItReturns)
{
    effects.boostInput("usb-mic", 0.9f);
    effects.quietPlayback(PlaybackAction::lower);
    devices.unplug("usb-mic");
    devices.unplug("speakers");
    // Both devices are gone, so the restore cannot write and the records stay for later.
    effects.restoreAll();
    EXPECT_TRUE(anyRecord());

    devices.plug("usb-mic");
    devices.plug("speakers");
    // Called here once the devices are back: the values saved at the change return and the records
    // are removed.
    parts->restorePending();
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.8f);
    EXPECT_FALSE(anyRecord());
}

TEST_F(DesktopAudioEffectsTest, CrashRepairUndoesEveryRecordLeftBehind)
{
    {
        // A separate parts object over the same store stands in for the process that dies. Its
        // changes and records remain after it goes out of scope, as the mute check below shows.
        DesktopAudioEffectParts crashed(devices, store, players);
        crashed.boost(std::nullopt, 0.9f);
        crashed.duck(0.25f);
        crashed.mute();
        // The application dies here: nothing is restored.
    }
    EXPECT_TRUE(anyRecord());
    EXPECT_EQ(devices.mutedOf("speakers"), true);

    // Static, so it works from the store and devices alone, with no players. It brings back 0.5,
    // 0.8 and unmuted.
    DesktopAudioEffectParts::repairAfterCrash(devices, store);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("builtin-mic"), 0.5f);
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.8f);
    EXPECT_EQ(devices.mutedOf("speakers"), false);
    EXPECT_FALSE(anyRecord());
}

TEST_F(DesktopAudioEffectsTest, VolumesReadAndWriteTheDevicesTheEffectsChange)
{
    EXPECT_EQ(parts->inputVolume(std::nullopt), 0.5f);
    EXPECT_EQ(parts->inputVolume("usb-mic"), 0.3f);
    // An unknown microphone name falls back to the default input's 0.5.
    EXPECT_EQ(parts->inputVolume("unplugged-mic"), 0.5f) << "a missing microphone means the default input";
    EXPECT_EQ(parts->outputVolume(), 0.8f);
    parts->setOutputVolume(0.4f);
    parts->setInputVolume("usb-mic", 0.6f);
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.4f);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.6f);

    // With no default devices the getters give nullopt and the setters must not write. The write
    // count taken before the setters proves it.
    devices.setDefaultOutput(std::nullopt);
    devices.setDefaultInput(std::nullopt);
    EXPECT_EQ(parts->outputVolume(), std::nullopt);
    EXPECT_EQ(parts->inputVolume(std::nullopt), std::nullopt);
    const int writes = devices.writes();
    parts->setOutputVolume(0.1f);
    parts->setInputVolume(std::nullopt, 0.1f);
    EXPECT_EQ(devices.writes(), writes) << "nothing to write to";
}

} // namespace
} // namespace orvane
