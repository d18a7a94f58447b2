/*
 * Tests for GeneralSettingsModel, which maps the General page's option indices and switches onto
 * AppSettings fields in the store. Each test acts on the model and checks three things: the store,
 * the fixture's `changes` list of writes, and the model's `changed` signal. The cases cover the
 * two-step write for the preview-lines menu, how the delay slider is rounded, one write per
 * choice, out-of-range indices that write nothing, and the rule that the dictation hotkey cannot
 * be cleared.
 */
#include <QSignalSpy>

#include "PageFixture.h"
#include "app/settings/general/GeneralSettingsModel.h"

namespace orvane::test {
namespace {

using settings::GeneralSettingsModel;

class GeneralSettingsModelTest : public PageFixture {
protected:
    // Built with empty services, since no test here uses running apps.
    GeneralSettingsModel model{store, {}};
};

TEST_F(GeneralSettingsModelTest, LivePreviewMenuWritesTheSwitchThenTheCount)
{
    given([](AppSettings& s) {
        s.overlay.showLivePreview = false;
        s.overlay.previewLines = 3;
    });
    // With the preview off, the menu points at option 0, "off", whatever count is stored.
    EXPECT_EQ(model.previewLinesIndex(), 0);
    EXPECT_EQ(model.previewLinesTitle(), "Не показывать");

    // Choosing option 2 first turns the preview on with the old count of 3, then writes the count
    // of 2. `changes[i].current` holds the settings right after each write.
    model.choosePreviewLines(2); // the option 2
    ASSERT_EQ(changes.size(), 2u) << "the switch and the count are two changes";
    EXPECT_TRUE(changes[0].current.overlay.showLivePreview);
    EXPECT_EQ(changes[0].current.overlay.previewLines, 3) << "the switch is written first, alone";
    EXPECT_EQ(changes[1].current.overlay.previewLines, 2);
    EXPECT_EQ(model.previewLinesTitle(), "2 строки");

    changes.clear();
    // Option 0 writes only the switch. The stored count of 2 stays, ready for the next time the
    // preview is turned on.
    model.choosePreviewLines(0);
    ASSERT_EQ(changes.size(), 1u) << "turning the preview off leaves the count alone";
    EXPECT_FALSE(store.settings().overlay.showLivePreview);
    EXPECT_EQ(store.settings().overlay.previewLines, 2);

    changes.clear();
    model.choosePreviewLines(4); // the option 5
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(store.settings().overlay.previewLines, 5);
    EXPECT_EQ(model.previewLinesTitle(), "5 строк");
}

TEST_F(GeneralSettingsModelTest, AStoredLineCountTheMenuLacksIsStillTitled)
{
    // The menu's options are 0, 1, 2, 3 and 5 lines, so a stored 4 gives index -1, yet its title
    // is still built from the count.
    given([](AppSettings& s) { s.overlay.previewLines = 4; });
    EXPECT_EQ(model.previewLinesIndex(), -1);
    EXPECT_EQ(model.previewLinesTitle(), "4 строки");
    EXPECT_EQ(model.previewLinesTitles(),
        (QStringList{"Не показывать", "1 строка", "2 строки", "3 строки", "5 строк"}));
}

TEST_F(GeneralSettingsModelTest, DelaySliderStoresTheQuantisedValueAndKeepsItWhenRestoreIsOff)
{
    // The slider rounds as GeneralRules does: 173 is stored as 150 and 175 as 200.
    model.slideRestoreDelay(173);
    EXPECT_EQ(store.settings().insertion.restoreDelayMs, 150);
    model.slideRestoreDelay(175);
    EXPECT_EQ(model.restoreDelayMs(), 200);
    EXPECT_EQ(model.restoreDelayText(), "200 мс");
    // Turning restore off leaves the stored delay of 200 in place.
    model.setRestoreClipboard(false);
    EXPECT_FALSE(model.restoreClipboard());
    EXPECT_EQ(store.settings().insertion.restoreDelayMs, 200);
}

TEST_F(GeneralSettingsModelTest, ChoicesWriteTheirFieldOnce)
{
    struct Case {
        const char* what;
        std::function<void(GeneralSettingsModel&)> act;
        std::function<bool(const AppSettings&)> holds;
    };
    const std::vector<Case> cases{
        {"toggle style", [](auto& m) { m.chooseRecordingStyle(2); },
            [](const AppSettings& s) { return s.hotkeys.style == RecordingStyle::toggle; }},
        {"copy only", [](auto& m) { m.chooseInsertionMethod(2); },
            [](const AppSettings& s) { return s.insertion.method == InsertionMethod::copyOnly; }},
        {"direct", [](auto& m) { m.chooseInsertionMethod(1); },
            [](const AppSettings& s) { return s.insertion.method == InsertionMethod::accessibility; }},
        {"mouse anchor", [](auto& m) { m.chooseOverlayAnchor(1); },
            [](const AppSettings& s) { return s.overlay.anchor == OverlayAnchor::mouse; }},
        {"bottom anchor", [](auto& m) { m.chooseOverlayAnchor(2); },
            [](const AppSettings& s) { return s.overlay.anchor == OverlayAnchor::bottomCenter; }},
        {"pencil", [](auto& m) { m.chooseOverlayStyle(1); },
            [](const AppSettings& s) { return s.overlay.style == PillStyleID::pencil; }},
        {"space after", [](auto& m) { m.setAddSpaceAfter(true); },
            [](const AppSettings& s) { return s.insertion.addSpaceAfter; }},
        {"sounds off", [](auto& m) { m.setPlaySounds(false); },
            [](const AppSettings& s) { return !s.general.playSounds; }},
        {"login off", [](auto& m) { m.setLaunchAtLogin(false); },
            [](const AppSettings& s) { return !s.general.launchAtLogin; }},
        {"links on", [](auto& m) { m.setAllowURLControl(true); },
            [](const AppSettings& s) { return s.general.allowURLControl; }},
        {"reports on", [](auto& m) { m.setSendErrorReports(true); },
            [](const AppSettings& s) { return s.general.sendErrorReports; }},
    };
    // Each case starts from default AppSettings with no recorded writes and a fresh spy. One
    // action must give exactly one write and one `changed` signal.
    for (const auto& c : cases) {
        store.set(AppSettings());
        changes.clear();
        QSignalSpy redraws(&model, &GeneralSettingsModel::changed);
        c.act(model);
        EXPECT_EQ(changes.size(), 1u) << c.what;
        EXPECT_TRUE(c.holds(store.settings())) << c.what;
        EXPECT_EQ(redraws.count(), 1) << c.what;
    }
}

TEST_F(GeneralSettingsModelTest, OutOfRangeChoicesWriteNothing)
{
    // Every index is past its option list: recording styles stop at 2, there are three methods and
    // three anchors, two overlay styles, and preview options 0..4.
    model.chooseRecordingStyle(3);
    model.chooseInsertionMethod(-1);
    model.chooseOverlayAnchor(7);
    model.chooseOverlayStyle(2);
    model.choosePreviewLines(5);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GeneralSettingsModelTest, PropertiesFollowChangesMadeElsewhere)
{
    // The spy is created before the outside change, so it counts the single notice for all three
    // fields.
    QSignalSpy redraws(&model, &GeneralSettingsModel::changed);
    given([](AppSettings& s) {
        s.hotkeys.style = RecordingStyle::hold;
        s.insertion.method = InsertionMethod::copyOnly;
        s.overlay.style = PillStyleID::pencil;
    });
    EXPECT_EQ(redraws.count(), 1);
    // Indices come from each option's position: hold is 1, copyOnly is 2 and pencil is 1, as the
    // name lists below show for styles and anchors.
    EXPECT_EQ(model.recordingStyle(), 1);
    EXPECT_EQ(model.insertionMethod(), 2);
    EXPECT_EQ(model.overlayStyle(), 1);
    EXPECT_EQ(model.overlayStyleNames(), (QStringList{"plain", "pencil"}));
    EXPECT_EQ(model.overlayAnchorNames(), (QStringList{"caret", "mouse", "bottomCenter"}));
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(GeneralSettingsModelTest, TheDictationHotkeyCannotBeRemovedTheOthersCan)
{
    const HotkeySpec f7(98, HotkeyModifiers{});
    // Clearing the dictation hotkey is ignored and nothing is written. Recording a key replaces
    // it.
    model.mainHotkeyRecorded(std::nullopt);
    EXPECT_TRUE(changes.empty()) << "nothing keeps the dictation hotkey as it was";
    model.mainHotkeyRecorded(f7);
    EXPECT_EQ(store.settings().hotkeys.main, f7);

    // `revert` is set first, so that clearing it next is a real change to the store.
    given([](AppSettings& s) { s.hotkeys.revert = HotkeySpec(99, HotkeyModifiers{}); });
    model.pasteLastHotkeyRecorded(std::nullopt);
    EXPECT_FALSE(store.settings().hotkeys.pasteLast);
    model.revertHotkeyRecorded(std::nullopt);
    EXPECT_FALSE(store.settings().hotkeys.revert);
    model.pasteLastHotkeyRecorded(f7);
    EXPECT_EQ(store.settings().hotkeys.pasteLast, f7);
    EXPECT_EQ(changes.size(), 3u);
}

} // namespace
} // namespace orvane::test
