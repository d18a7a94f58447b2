/*
 * Drives the QML hotkey fields through two HotkeyFieldModel objects bound to the settings store:
 * one for the main hotkey and one for pasteLast, which may be empty. A fake key monitor feeds
 * presses into the shared HotkeyCapture. The test records F7 on the main field and clears the
 * paste hotkey, checking both the stored settings and the buttons' text.
 */
#include "app/settings/hotkey/HotkeyFieldModel.h"
#include "app/tests/settings/hotkey/FakeKeyMonitor.h"
#include "app/tests/shell/ShellFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

using settings::HotkeyCapture;
using settings::HotkeyFieldModel;

// Codes sent by the fake monitor; the test expects 98 to show as F7.
constexpr std::uint16_t f7 = 98, keyA = 0;

class HotkeyFieldView : public ShellTest {
protected:
    HotkeyFieldView()
    {
        // The capture reads keys from the fake monitor, so keys.press reaches it.
        capture.setMonitor(&keys);
        build();
        // A plain letter with no modifiers, which the test expects to draw a warning and a clear
        // button.
        model->settingsStore().update([](AppSettings& s) { s.hotkeys.pasteLast = HotkeySpec(keyA, HotkeyModifiers{}); });
        // The getter always returns a value, and the setter falls back to HotkeySpec::f6 when
        // given nullopt, so main is never left empty.
        main = std::make_unique<HotkeyFieldModel>(*model, capture, "main", HotkeyFieldModel::Options{},
            [this] { return std::optional(model->settingsStore().settings().hotkeys.main); },
            [this](std::optional<HotkeySpec> spec) {
                model->settingsStore().update([&](AppSettings& s) { s.hotkeys.main = spec.value_or(HotkeySpec::f6); });
            });
        // The options carry the text shown while nothing is assigned; the setter stores nullopt as
        // it is.
        paste = std::make_unique<HotkeyFieldModel>(*model, capture, "pasteLast",
            HotkeyFieldModel::Options{true, "Не назначено", false, {}},
            [this] { return model->settingsStore().settings().hotkeys.pasteLast; },
            [this](std::optional<HotkeySpec> spec) {
                model->settingsStore().update([&](AppSettings& s) { s.hotkeys.pasteLast = spec; });
            });
    }

    QVariantMap properties()
    {
        // Passes both models to the QML as mainField and pasteField.
        return {{"mainField", QVariant::fromValue(static_cast<QObject*>(main.get()))},
            {"pasteField", QVariant::fromValue(static_cast<QObject*>(paste.get()))}};
    }

    // Declared before main and paste, so these outlive the models that were given the capture.
    FakeKeyMonitor keys;
    HotkeyCapture capture;
    std::unique_ptr<HotkeyFieldModel> main;
    std::unique_ptr<HotkeyFieldModel> paste;
};

TEST_F(HotkeyFieldView, ClickRecordsAndShowsTheNewHotkey)
{
    QuickTestWindow w(QUrl("qrc:/qt/qml/OrvaneSettingsTests/HotkeyFields.qml"), properties(), QSize(760, 300));
    ASSERT_TRUE(w.loaded());
    EXPECT_EQ(w.item("test.main.button")->property("text").toString(), "F6");
    // A plain letter warns under the field and offers the clear button.
    EXPECT_TRUE(w.shows("test.pasteLast.clear"));
    w.screenshot("hotkey-fields");

    w.click("test.main.button");
    // Clicking starts recording, which pauses the hotkeys until a key arrives.
    EXPECT_TRUE(model->hotkeys().isPaused);
    EXPECT_EQ(w.item("test.main.button")->property("text").toString(), HotkeyFieldModel::recordingText);
    w.screenshot("hotkey-field-recording");
    keys.press(f7);
    // Lets the recorded key reach the QML button's text before it is read.
    w.settle();
    EXPECT_FALSE(model->hotkeys().isPaused);
    EXPECT_EQ(w.item("test.main.button")->property("text").toString(), "F7");

    w.click("test.pasteLast.clear");
    EXPECT_EQ(model->settingsStore().settings().hotkeys.pasteLast, std::nullopt);
    EXPECT_EQ(w.item("test.pasteLast.button")->property("text").toString(), "Не назначено");
    EXPECT_FALSE(w.shows("test.pasteLast.clear"));
}

} // namespace
} // namespace orvane::test
