/*
 * Drives the audio settings page in a real QML window against fake input devices and an in-memory
 * store, and checks both what the page shows and what it writes back. The fixture plugs in a USB
 * microphone that has a volume and a Bluetooth one that has none, and makes the USB one the system
 * default. It stores a priority list of usb, bt, a disconnected "old" entry and the system row.
 * The page gets the AudioSettingsModel as its viewModel property. The model finds the current
 * microphone by running MicPriority::pick over the stored list and the uids the fake reports as
 * connected, so reordering the list changes what the page shows.
 */
#include <QTest>

#include "app/settings/audio/AudioSettingsModel.h"
#include "app/tests/settings/general/PageFixture.h"
#include "core/settings/MicPriority.h"
#include "kit/tests/support/QuickTestWindow.h"
#include "platform/fake/FakeAudioDevices.h"

namespace orvane::test {
namespace {

using settings::AudioSettingsModel;

class AudioPageTest : public PageFixture {
protected:
    AudioPageTest()
    {
        // A volume of 0.6 gives this input a level control; the Bluetooth input gets std::nullopt,
        // so it has none.
        devices.addInput({1, "usb", "USB-микрофон", false, false}, 0.6f);
        devices.addInput({2, "bt", "Наушники", true, false}, std::nullopt);
        devices.setDefaultInput(1);
        // Stored order usb, bt, old, system row: usb is connected and first, so it is picked and
        // the Bluetooth warning stays hidden until bt moves above it.
        given([](AppSettings& s) {
            s.audio.micPriority = {{"usb", "USB-микрофон", false, 0}, {"bt", "Наушники", true, 0},
                {"old", "Старый микрофон", false, 0}, MicPriority::systemDefault()};
        });
    }

    std::vector<std::string> storedIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& m : store.settings().audio.micPriority)
            ids.push_back(m.id);
        return ids;
    }

    // Handed to QuickTestWindow as the root item's initial properties, so the page reaches the
    // model only through viewModel.
    QVariantMap properties() { return {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&model))}}; }

    ui::SettingsUIState ui{defaults};
    fake::FakeAudioDevices devices;
    // The lambda reads the fake's inputs and the stored list each time it runs, so a later reorder
    // or unplug is seen by its next call.
    AudioSettingsModel model{{store, ui, devices, [this] {
        std::set<std::string> connected;
        for (const auto& d : devices.inputDevices())
            connected.insert(d.uid);
        return MicPriority::pick(store.settings().audio.micPriority, connected);
    }}};
};

TEST_F(AudioPageTest, ShowsTheListAndTheCards)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    window.screenshot("settings-audio-page");
    // Rows are numbered from zero: four stored entries give rows 0 to 3, the last being the system
    // row.
    EXPECT_TRUE(window.shows("audio.mic.3"));
    EXPECT_TRUE(window.shows("audio.mic.2.forget")) << "a microphone that is not connected can be forgotten";
    // Row 0 is the connected USB microphone, so it has no forget button.
    EXPECT_FALSE(window.shows("audio.mic.0.forget"));
    EXPECT_FALSE(window.shows("audio.bluetoothWarning"));
    EXPECT_TRUE(window.shows("audio.boostTargetRow"));

    // The boost target row shows only while boostMic is on; turning the switch off writes false
    // and hides the row.
    window.click("audio.boostMic.switch");
    window.settle();
    EXPECT_FALSE(store.settings().audio.boostMic);
    EXPECT_FALSE(window.shows("audio.boostTargetRow"));

    // Row 2 is "old"; forgetting it leaves the other three entries in their order.
    window.click("audio.mic.2.forget");
    window.settle();
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"usb", "bt", "system-default"}));
}

TEST_F(AudioPageTest, DraggingARowWritesTheNewOrderOnceOnTheDrop)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    QQuickItem* second = window.item("audio.mic.1");
    ASSERT_TRUE(second);
    QQuickWindow* quick = second->window();
    // Presses at the centre of row 1 (bt) and moves up 30 points in 4-point steps, so the drag
    // passes through intermediate positions before the drop.
    const QPoint start = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
    QTest::mousePress(quick, Qt::LeftButton, {}, start);
    for (int dy = -4; dy >= -30; dy -= 4)
        QTest::mouseMove(quick, start + QPoint(0, dy));
    window.settle();
    EXPECT_TRUE(changes.empty()) << "nothing is written during the drag";
    // While dragging, the UI state names the dragged microphone by its id.
    EXPECT_EQ(ui.micDragID(), std::optional<std::string>("bt"));
    window.screenshot("settings-audio-dragging");
    QTest::mouseRelease(quick, Qt::LeftButton, {}, start + QPoint(0, -30));
    window.settle();
    // The release writes exactly once, with bt now above usb.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"bt", "usb", "old", "system-default"}));
    EXPECT_TRUE(window.shows("audio.bluetoothWarning")) << "the Bluetooth microphone records now";
    window.screenshot("settings-audio-bluetooth-first");
}

TEST_F(AudioPageTest, TheScreenReaderButtonsMoveARow)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    // Emits each button's clicked signal without any pointer event; row 0 down swaps usb and bt,
    // then row 1, now usb, up swaps them back.
    QMetaObject::invokeMethod(window.item("audio.mic.0.down"), "clicked");
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"bt", "usb", "old", "system-default"}));
    QMetaObject::invokeMethod(window.item("audio.mic.1.up"), "clicked");
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"usb", "bt", "old", "system-default"}));
}

// The row's buttons do on a screen reader's Press what a click does.
TEST_F(AudioPageTest, AScreenReadersPressMovesAndForgetsARow)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    EXPECT_TRUE(window.press("audio.mic.0.down"));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"bt", "usb", "old", "system-default"}));
    EXPECT_TRUE(window.press("audio.mic.1.up"));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"usb", "bt", "old", "system-default"}));
    // After the two moves the list is usb, bt, old again, so row 2 is once more the disconnected
    // entry that can be forgotten.
    EXPECT_TRUE(window.press("audio.mic.2.forget"));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"usb", "bt", "system-default"}));
}

TEST_F(AudioPageTest, AFractionalHandsFreeDelayIsTitledWithItsFraction)
{
    // 2.5 is not one of the menu's values, yet the button title keeps its fraction, written with a
    // decimal comma.
    given([](AppSettings& s) { s.audio.handsFreeSilenceSeconds = 2.5; });
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(window.item("audio.handsFree")->property("text").toString(), "2,5 секунды");
    window.click("audio.handsFree");
    window.settle();
    // Item 4 is the fifth menu title, 5 seconds, in the same menu order the model test checks; the
    // write is immediate and the title switches to the noun form used for 5.
    window.click("audio.handsFree.4");
    EXPECT_DOUBLE_EQ(store.settings().audio.handsFreeSilenceSeconds, 5);
    EXPECT_EQ(window.item("audio.handsFree")->property("text").toString(), "5 секунд");
}

} // namespace
} // namespace orvane::test
