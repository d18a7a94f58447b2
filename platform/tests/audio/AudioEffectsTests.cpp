/*
 * Checks the audio effects against FakeAudioDevices and a DefaultsStore: InputGainBooster raises
 * the microphone, VolumeDucker lowers the default output and OutputMuter mutes it. Each saves the
 * value it replaced as a SavedDeviceState record before changing the device, removes the record
 * only once the device is back at that value, and retries a record left behind through
 * restorePending or, after a crash, the static repairAfterCrash. LogCapture collects what they
 * log.
 */
#include <gtest/gtest.h>

#include "core/common/DefaultsStore.h"
#include "platform/audio/InputGainBooster.h"
#include "platform/audio/OutputMuter.h"
#include "platform/audio/SavedDeviceState.h"
#include "platform/audio/VolumeDucker.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/tests/audio/LogCapture.h"

namespace orvane {
namespace {

using fake::FakeAudioDevices;
namespace Saved = SavedDeviceState;

class AudioEffectsTest : public ::testing::Test {
protected:
    AudioEffectsTest()
    {
        // Ids 1 to 3 are microphones and 10 and 11 are outputs; the headset reports no input
        // volume at all.
        devices.addInput({1, "builtin-mic", "Встроенный микрофон", false, true}, 0.5f);
        devices.addInput({2, "usb-mic", "USB микрофон", false, false}, 0.3f);
        devices.addInput({3, "bt-headset", "Гарнитура", true, false}, std::nullopt);
        devices.setDefaultInput(1);
        devices.addOutput({10, "speakers"}, 0.6f, false);
        devices.addOutput({11, "headphones"}, 0.9f, false);
        devices.setDefaultOutput(10);
    }

    test::LogCapture log;
    DefaultsStore store;
    FakeAudioDevices devices;
};

TEST_F(AudioEffectsTest, SavedStateReadsItsRecordAndTheOlderForm)
{
    struct Case {
        const char* json;
        std::optional<Saved::Record> record;
    };
    // "value" is read first and the older "volume" only when "value" is missing; a string value, a
    // numeric uid, a missing uid, a bare number or a boolean gives no record.
    const Case cases[] = {
        {R"({"uid":"speakers","value":0.7})", Saved::Record{"speakers", 0.7}},
        {R"({"uid":"speakers","volume":0.7})", Saved::Record{"speakers", 0.7}},
        {R"({"uid":"speakers","value":1,"volume":0.2})", Saved::Record{"speakers", 1}},
        {R"({"uid":"speakers","value":"0.7"})", std::nullopt},
        {R"({"uid":7,"value":0.7})", std::nullopt},
        {R"({"value":0.7})", std::nullopt},
        {R"(0.7)", std::nullopt},
        {R"(true)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        store.set("k", json::parse(c.json));
        EXPECT_EQ(Saved::load(store, "k"), c.record);
    }
    // save writes only the newer "value" form.
    Saved::save(store, "k", "mic", 0.25);
    EXPECT_EQ(json::dump(*store.value("k")), R"({"uid":"mic","value":0.25})");
    EXPECT_EQ(Saved::percent(0.57), 57);
    // 0.795 gives 79, so percent does not round up to 80 here.
    EXPECT_EQ(Saved::percent(0.795), 79);
}

TEST_F(AudioEffectsTest, ListsAndFindsDevices)
{
    EXPECT_EQ(devices.device("usb-mic")->name, "USB микрофон");
    EXPECT_FALSE(devices.device("missing"));
    // current prefers the named microphone and otherwise takes the default input.
    EXPECT_EQ(devices.current("usb-mic")->id, 2u);
    EXPECT_EQ(devices.current("missing")->id, 1u) << "falls back on the default input";
    EXPECT_EQ(devices.current(std::nullopt)->id, 1u);
    devices.setDefaultInput(99);
    EXPECT_FALSE(devices.current(std::nullopt)) << "a default that is not a listed microphone";
}

TEST_F(AudioEffectsTest, BoostRaisesTheMicrophoneAndRestorePutsItBack)
{
    InputGainBooster booster(devices, store);
    // With no uid the default input, builtin-mic at 0.5, is boosted to 0.8, and the record keeps
    // 0.5 for the restore.
    booster.boost(std::nullopt, 0.8f);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("builtin-mic"), 0.8f);
    EXPECT_EQ(Saved::load(store, Saved::savedInputVolumeKey), (Saved::Record{"builtin-mic", 0.5}));
    EXPECT_TRUE(log.contains("Чувствительность микрофона 50% → 80%"));
    EXPECT_TRUE(booster.isActive());

    booster.boost("usb-mic", 0.9f); // already active: nothing
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);

    booster.restore();
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("builtin-mic"), 0.5f);
    EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
    EXPECT_TRUE(log.contains("Чувствительность микрофона возвращена на 50%"));
    const int writes = devices.writes();
    booster.restore(); // idle: nothing
    EXPECT_EQ(devices.writes(), writes);
}

TEST_F(AudioEffectsTest, BoostLeavesAMicrophoneAloneThatIsNearlyThereOrHasNoVolume)
{
    struct Case {
        std::optional<std::string> uid;
        std::optional<float> volume;
    };
    // 0.795 is within 0.01 of the 0.8 target and 0.9 is above it, so neither changes; the headset
    // has no volume to raise. The volume set on id 1 carries over between cases, and the third
    // case sets none and names the headset.
    for (auto c : {Case{std::nullopt, 0.795f}, Case{std::nullopt, 0.9f}, Case{"bt-headset", std::nullopt}}) {
        SCOPED_TRACE(c.uid.value_or("default"));
        if (c.volume)
            devices.setInputVolume(1, *c.volume);
        const int writes = devices.writes();
        InputGainBooster booster(devices, store);
        booster.boost(c.uid, 0.8f);
        EXPECT_FALSE(booster.isActive());
        EXPECT_EQ(devices.writes(), writes);
        EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
    }
    devices.setInputVolume(1, 0.78f);
    InputGainBooster booster(devices, store);
    booster.boost(std::nullopt, 0.8f);
    EXPECT_TRUE(booster.isActive()) << "0.78 is below 0.8 - 0.01";
}

TEST_F(AudioEffectsTest, ABoostWhoseWriteFailsLeavesNoRecord)
{
    // The failed write leaves the booster inactive, with neither a record nor a log line, so
    // nothing needs restoring.
    devices.failWrites(true);
    InputGainBooster booster(devices, store);
    booster.boost("usb-mic", 0.8f);
    EXPECT_FALSE(booster.isActive());
    EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioEffectsTest, AnUnpluggedBoostedMicrophoneIsRestoredWhenItComesBack)
{
    InputGainBooster booster(devices, store);
    booster.boost("usb-mic", 0.8f);
    devices.unplug("usb-mic");
    // The restore cannot reach the unplugged device: the booster stops being active but keeps the
    // record for a later retry.
    booster.restore();
    EXPECT_FALSE(booster.isActive());
    EXPECT_EQ(Saved::load(store, Saved::savedInputVolumeKey), (Saved::Record{"usb-mic", 0.3f}))
        << "the record stays until the volume is back";
    EXPECT_FALSE(log.contains("Чувствительность микрофона возвращена на 30%"));

    // restorePending writes the recorded volume back only when its device is present, and only
    // then removes the record.
    booster.restorePending(); // still gone
    EXPECT_TRUE(store.contains(Saved::savedInputVolumeKey));
    devices.plug("usb-mic");
    booster.restorePending();
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);
    EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
    EXPECT_TRUE(log.contains("Чувствительность микрофона возвращена на 30%"));
}

TEST_F(AudioEffectsTest, ANewBoostFirstPutsBackAVolumeStillWaiting)
{
    InputGainBooster booster(devices, store);
    booster.boost("usb-mic", 0.8f);
    devices.unplug("usb-mic");
    booster.restore();
    devices.plug("usb-mic"); // came back still boosted, unnoticed
    // The waiting 0.3 is written back before the new boost reads the volume, so the boost saves
    // 0.3 rather than the 0.8 left on the device.
    booster.boost("usb-mic", 0.8f);
    EXPECT_EQ(Saved::load(store, Saved::savedInputVolumeKey), (Saved::Record{"usb-mic", 0.3f}))
        << "the record keeps the user's own volume, not the boosted one";
    booster.restore();
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);
}

TEST_F(AudioEffectsTest, BoostRepairAfterCrash)
{
    devices.setInputVolume(2, 0.8f);
    // This record stands for a boost the previous run never undid: usb-mic at 0.8, with its own
    // 0.3 saved.
    Saved::save(store, Saved::savedInputVolumeKey, "usb-mic", 0.3);
    devices.unplug("usb-mic");
    InputGainBooster::repairAfterCrash(devices, store);
    EXPECT_TRUE(store.contains(Saved::savedInputVolumeKey)) << "kept until the microphone is back";
    EXPECT_TRUE(log.lines().empty());

    devices.plug("usb-mic");
    InputGainBooster::repairAfterCrash(devices, store);
    EXPECT_FLOAT_EQ(*devices.inputVolumeOf("usb-mic"), 0.3f);
    EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
    EXPECT_TRUE(log.contains("Восстановлена чувствительность микрофона после сбоя: 30%"));

    // An unreadable record cannot be restored and is dropped instead of kept.
    store.set(Saved::savedInputVolumeKey, json::Value("garbage"));
    InputGainBooster::repairAfterCrash(devices, store);
    EXPECT_FALSE(store.contains(Saved::savedInputVolumeKey));
}

TEST_F(AudioEffectsTest, DuckLowersTheOutputAndRestorePutsItBack)
{
    VolumeDucker ducker(devices, store);
    // The default output drops to its volume times the factor, 0.6 × 0.25 = 0.15, and 0.6 is
    // saved.
    ducker.duck(0.25f);
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.15f);
    EXPECT_EQ(Saved::load(store, Saved::duckedOutputVolumeKey), (Saved::Record{"speakers", 0.6f}));
    ducker.duck(0.25f); // already ducked
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.15f);
    ducker.restore();
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.6f);
    EXPECT_FALSE(store.contains(Saved::duckedOutputVolumeKey));
    // Ducking and its restore log nothing, unlike the booster.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioEffectsTest, DuckLeavesANearlySilentOutputAlone)
{
    // At 0.04 the output is left alone, and nothing is written or saved.
    devices.setOutputVolume(10, 0.04f);
    const int writes = devices.writes();
    VolumeDucker ducker(devices, store);
    ducker.duck(0.25f);
    EXPECT_FALSE(ducker.isActive());
    EXPECT_EQ(devices.writes(), writes);
    EXPECT_FALSE(store.contains(Saved::duckedOutputVolumeKey));
    // With no default output there is nothing to duck, even at 0.5.
    devices.setDefaultOutput(std::nullopt);
    devices.setOutputVolume(10, 0.5f);
    ducker.duck(0.25f);
    EXPECT_FALSE(ducker.isActive()) << "no default output";
}

TEST_F(AudioEffectsTest, ADuckedOutputThatWentAwayIsRestoredWhenItComesBack)
{
    VolumeDucker ducker(devices, store);
    ducker.duck(0.25f);
    devices.unplug("speakers");
    ducker.restore();
    EXPECT_TRUE(store.contains(Saved::duckedOutputVolumeKey));
    devices.plug("speakers");
    ducker.restorePending();
    EXPECT_FLOAT_EQ(*devices.outputVolumeOf("speakers"), 0.6f);
    EXPECT_FALSE(store.contains(Saved::duckedOutputVolumeKey));
}

TEST_F(AudioEffectsTest, DuckRepairAfterCrashAcceptsEveryForm)
{
    struct Case {
        const char* record;
        const char* device;
        float restored;
        std::optional<std::string> line;
    };
    // The older "volume" form is read like "value"; a bare number has no uid and goes to the
    // default output without a log line. A value above 1 is written as 1 but logged as given
    // (170%), and for ±1e300 the logged percentage is limited to the int range.
    const Case cases[] = {
        {R"({"uid":"headphones","value":0.7})", "headphones", 0.7f, "Восстановлена громкость Linux после сбоя: 70%"},
        {R"({"uid":"headphones","volume":0.7})", "headphones", 0.7f, "Восстановлена громкость Linux после сбоя: 70%"},
        {R"(0.7)", "speakers", 0.7f, std::nullopt},
        {R"({"uid":"headphones","value":1.7})", "headphones", 1.0f, "Восстановлена громкость Linux после сбоя: 170%"},
        // Out of any range: limited before it is written as a whole percentage.
        {R"({"uid":"headphones","value":1e300})", "headphones", 1.0f,
            "Восстановлена громкость Linux после сбоя: 2147483647%"},
        {R"({"uid":"headphones","value":-1e300})", "headphones", 0.0f,
            "Восстановлена громкость Linux после сбоя: -2147483648%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // Both outputs start at 0.1 in each case, so the assertion only passes on a change made by
        // the repair.
        devices.setOutputVolume(10, 0.1f);
        devices.setOutputVolume(11, 0.1f);
        log.clear();
        store.set(Saved::duckedOutputVolumeKey, json::parse(c.record));
        VolumeDucker::repairAfterCrash(devices, store);
        EXPECT_FLOAT_EQ(*devices.outputVolumeOf(c.device), c.restored);
        EXPECT_FALSE(store.contains(Saved::duckedOutputVolumeKey));
        if (c.line)
            EXPECT_EQ(log.texts(), std::vector<std::string>{*c.line});
        else
            EXPECT_TRUE(log.lines().empty());
    }
    // A record for an output that is not connected is kept for later.
    store.set(Saved::duckedOutputVolumeKey, json::parse(R"({"uid":"hdmi","value":0.7})"));
    VolumeDucker::repairAfterCrash(devices, store);
    EXPECT_TRUE(store.contains(Saved::duckedOutputVolumeKey));
}

TEST_F(AudioEffectsTest, MuteSilencesTheOutputAndRestoreUnmutesIt)
{
    OutputMuter muter(devices, store);
    muter.mute();
    EXPECT_EQ(devices.mutedOf("speakers"), true);
    // The mute record stores 1 as its value.
    EXPECT_EQ(Saved::load(store, Saved::mutedOutputKey), (Saved::Record{"speakers", 1}));
    muter.restore();
    EXPECT_EQ(devices.mutedOf("speakers"), false);
    EXPECT_FALSE(store.contains(Saved::mutedOutputKey));
}

TEST_F(AudioEffectsTest, AnOutputTheUserMutedStaysMuted)
{
    // The user's own mute is not recorded, so restore leaves the output muted.
    devices.setOutputMuted(10, true);
    OutputMuter muter(devices, store);
    muter.mute();
    EXPECT_FALSE(muter.isActive());
    EXPECT_FALSE(store.contains(Saved::mutedOutputKey));
    muter.restore();
    EXPECT_EQ(devices.mutedOf("speakers"), true);
}

TEST_F(AudioEffectsTest, MuteRepairAfterCrashAcceptsEveryForm)
{
    struct Case {
        const char* record;
        const char* device;
        bool unmuted;
        bool logged;
    };
    // A bare boolean names no device and applies to the default output: true unmutes it without a
    // log line, false leaves it muted; either way the record is removed.
    const Case cases[] = {
        {R"({"uid":"headphones","value":1})", "headphones", true, true},
        {R"({"uid":"headphones","volume":1})", "headphones", true, true},
        {R"(true)", "speakers", true, false},
        {R"(false)", "speakers", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        devices.setOutputMuted(10, true);
        devices.setOutputMuted(11, true);
        log.clear();
        store.set(Saved::mutedOutputKey, json::parse(c.record));
        OutputMuter::repairAfterCrash(devices, store);
        EXPECT_EQ(devices.mutedOf(c.device), !c.unmuted);
        EXPECT_FALSE(store.contains(Saved::mutedOutputKey));
        EXPECT_EQ(log.contains("Звук Linux включён обратно после сбоя"), c.logged);
    }
    devices.unplug("headphones");
    store.set(Saved::mutedOutputKey, json::parse(R"({"uid":"headphones","value":1})"));
    OutputMuter::repairAfterCrash(devices, store);
    EXPECT_TRUE(store.contains(Saved::mutedOutputKey)) << "kept until the output is back";
}

} // namespace
} // namespace orvane
