/*
 * Exercises AudioSettingsModel directly, without QML, against the same fake devices and in-memory
 * store as the page test. Each test arranges the priority list and the plugged devices first and
 * only then calls make(), so the model is built on the state under test. Normal volume goes to the
 * fake device and advances the UI state's micLevelTick. Boost, hands-free, playback and trimming
 * go to the settings store, whose reported writes the fixture collects in changes.
 */
#include "app/settings/audio/AudioSettingsModel.h"
#include "app/tests/settings/general/PageFixture.h"
#include "core/settings/MicPriority.h"
#include "platform/fake/FakeAudioDevices.h"

namespace orvane::test {
namespace {

using settings::AudioSettingsModel;

class AudioModelTest : public PageFixture {
protected:
    AudioModelTest()
    {
        // USB reports volume 0.4 and Bluetooth none; that alone decides whether the normal volume
        // row and the sensitivity footer appear.
        devices.addInput({1, "usb", "USB Mic", false, false}, 0.4f);
        devices.addInput({2, "bt", "Наушники", true, false}, std::nullopt);
        devices.setDefaultInput(1);
    }

    std::unique_ptr<AudioSettingsModel> make()
    {
        return std::make_unique<AudioSettingsModel>(AudioSettingsModel::Services{store, ui, devices, [this] {
            std::set<std::string> connected;
            for (const auto& d : devices.inputDevices())
                connected.insert(d.uid);
            return MicPriority::pick(store.settings().audio.micPriority, connected);
        }});
    }

    // Puts the one uid ahead of the system row, using the uid as the stored name and a false
    // Bluetooth flag; the bt test still shows the warning, so the warning follows the device
    // rather than this stored flag.
    void prefer(const std::string& uid)
    {
        given([&](AppSettings& s) {
            s.audio.micPriority = {{uid, uid, false, 0}, MicPriority::systemDefault()};
        });
    }

    ui::SettingsUIState ui{defaults};
    fake::FakeAudioDevices devices;
};

TEST_F(AudioModelTest, AMicWithAVolumeShowsItsNormalVolumeAndTheFooter)
{
    prefer("usb");
    auto model = make();
    EXPECT_TRUE(model->hasMicrophone());
    EXPECT_EQ(model->microphoneName(), "USB Mic");
    EXPECT_TRUE(model->showNormalVolume());
    EXPECT_NEAR(model->normalVolume(), 0.4, 1e-6);
    EXPECT_EQ(model->normalVolumeText(), "40%");
    EXPECT_TRUE(model->showSensitivityFooter());
    EXPECT_TRUE(model->boostSubtitle().isEmpty());
    EXPECT_FALSE(model->showBluetoothWarning());
}

TEST_F(AudioModelTest, AMicWithoutAVolumeControlNamesItselfInTheBoostSubtitle)
{
    prefer("bt");
    auto model = make();
    EXPECT_FALSE(model->showNormalVolume());
    EXPECT_FALSE(model->showSensitivityFooter());
    EXPECT_EQ(model->boostSubtitle(), "У «Наушники» нет регулятора чувствительности — настройка на него не действует.");
    EXPECT_TRUE(model->showBluetoothWarning());
}

TEST_F(AudioModelTest, NoCurrentMicHidesTheVolumeRowButKeepsTheFooter)
{
    // With both inputs unplugged there is no current microphone: the volume row hides but the
    // footer stays.
    devices.unplug("usb");
    devices.unplug("bt");
    auto model = make();
    EXPECT_FALSE(model->hasMicrophone());
    EXPECT_FALSE(model->showNormalVolume());
    EXPECT_TRUE(model->showSensitivityFooter());
    EXPECT_TRUE(model->boostSubtitle().isEmpty());
    EXPECT_FALSE(model->showBluetoothWarning());
}

TEST_F(AudioModelTest, TheNormalVolumeGoesToTheDeviceNotToTheSettings)
{
    prefer("usb");
    auto model = make();
    // 0.333 is stored on the device as 0.35, the nearest five-hundredth, and the tick goes from 0
    // to 1 so the text is read again; the settings store sees no write.
    model->slideNormalVolume(0.333);
    EXPECT_NEAR(*devices.inputVolumeOf("usb"), 0.35, 1e-6);
    EXPECT_EQ(ui.micLevelTick(), 1);
    EXPECT_EQ(model->normalVolumeText(), "35%") << "read back after the tick";
    EXPECT_TRUE(changes.empty());

    // A failing write still advances the tick, and the text read back from the device stays at the
    // 35% it kept.
    devices.failWrites(true);
    model->slideNormalVolume(0.9);
    EXPECT_EQ(ui.micLevelTick(), 2);
    EXPECT_EQ(model->normalVolumeText(), "35%") << "a failed write shows what the device kept";
}

TEST_F(AudioModelTest, BoostTargetIsQuantisedAndKeptWhenTheBoostIsOff)
{
    auto model = make();
    // 0.52 stores 0.5, and 0.2 lies below the boost target's low end of 0.5, so it also stores
    // 0.5.
    model->slideBoostTarget(0.52);
    EXPECT_DOUBLE_EQ(store.settings().audio.boostTarget, 0.5);
    EXPECT_EQ(model->boostTargetText(), "50%");
    model->slideBoostTarget(0.2);
    EXPECT_DOUBLE_EQ(store.settings().audio.boostTarget, 0.5) << "never below 0.5";
    model->slideBoostTarget(0.8);
    // Switching the boost off leaves the stored target of 0.8 untouched.
    model->setBoostMic(false);
    EXPECT_FALSE(model->boostMic());
    EXPECT_DOUBLE_EQ(store.settings().audio.boostTarget, 0.8);
}

TEST_F(AudioModelTest, HandsFreeAndPlaybackMenus)
{
    auto model = make();
    EXPECT_EQ(model->handsFreeTitles(),
        (QStringList{"Выключено", "1,5 секунды", "2 секунды", "3 секунды", "5 секунд"}));
    EXPECT_EQ(model->playbackTitles(), (QStringList{"Не трогать", "Ставить на паузу", "Приглушать", "Выключать звук"}));
    // Index 1 of the hands-free menu is 1.5 seconds and index 1 of playback is pause; with the
    // trim switch that makes three writes.
    model->chooseHandsFree(1);
    EXPECT_DOUBLE_EQ(store.settings().audio.handsFreeSilenceSeconds, 1.5);
    EXPECT_EQ(model->handsFreeIndex(), 1);
    model->choosePlayback(1);
    EXPECT_EQ(store.settings().audio.playback, PlaybackAction::pause);
    model->setTrimSilence(false);
    EXPECT_FALSE(store.settings().audio.trimSilence);
    EXPECT_EQ(changes.size(), 3u);
    // Indexes outside the menus, 5 for five hands-free titles and -1 for playback, write nothing.
    model->chooseHandsFree(5);
    model->choosePlayback(-1);
    EXPECT_EQ(changes.size(), 3u);

    // A stored value that is not in the menu has index -1, but the title still names it, fraction
    // included.
    given([](AppSettings& s) { s.audio.handsFreeSilenceSeconds = 4; });
    EXPECT_EQ(model->handsFreeIndex(), -1);
    EXPECT_EQ(model->handsFreeTitle(), "4 секунды");
    given([](AppSettings& s) { s.audio.handsFreeSilenceSeconds = 2.5; });
    EXPECT_EQ(model->handsFreeTitle(), "2,5 секунды");
}

} // namespace
} // namespace orvane::test
