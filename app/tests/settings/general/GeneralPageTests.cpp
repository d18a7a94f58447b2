/*
 * UI tests that load the QML General page with a GeneralSettingsModel bound as `viewModel`. They
 * drive its controls by object name, either with mouse clicks or with accessibility actions, and
 * check the settings store after each step. The fixture seeds one konsole override and offers two
 * running apps, Firefox and Telegram, as the override card's add menu. Some tests also read the
 * subtitle text that rows show in place of controls. Screenshots are taken at fixed points for
 * visual checks.
 */
#include "PageFixture.h"
#include "app/settings/general/GeneralSettingsModel.h"
#include "app/settings/general/preview/PillPreviewTypes.h"
#include "kit/tests/support/QuickTestWindow.h"
#include "platform/LaunchAtLogin.h"
#include "platform/SystemPermission.h"
#include "platform/fake/FakeAutostart.h"

#include <QTest>

namespace orvane::test {
namespace {

using settings::AppOverridesModel;
using settings::GeneralSettingsModel;

class GeneralPageTest : public PageFixture {
protected:
    GeneralPageTest()
    {
        // Called before any page is loaded, so it is in place when GeneralPage.qml is created.
        settings::usePillPreviewTypes();
        given([](AppSettings& s) {
            // One override exists from the start, so the overrides card shows a row and no hint.
            // That row's Enter check box is the one the screen-reader test flips.
            s.insertion.appOverrides = {{"org.kde.konsole", "Konsole", InsertionMethod::paste, 400, true}};
        });
    }

    // The model is handed over as a QObject pointer under the `viewModel` property that the page
    // reads.
    QVariantMap properties() { return {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&model))}}; }

    std::vector<settings::RunningApp> running{{"firefox", "Firefox"}, {"org.telegram.desktop", "Telegram"}};
    // `running` is declared before `model`, so it is built first. The lambda reads it through
    // `this` each time the model asks, and the second service is left default.
    GeneralSettingsModel model{store, {[this] { return running; }, {}}};
};

TEST_F(GeneralPageTest, ShowsItsCardsAndWritesThroughItsControls)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    window.screenshot("settings-general-page");

    // Tile indices follow the model's option order: recording style 2 is toggle, overlay style 1
    // is pencil, and anchor 2 is bottomCenter.
    window.click("general.recordingStyle.2");
    EXPECT_EQ(store.settings().hotkeys.style, RecordingStyle::toggle);
    window.click("general.overlayStyle.1");
    EXPECT_EQ(store.settings().overlay.style, PillStyleID::pencil);
    window.click("general.overlayAnchor.2");
    EXPECT_EQ(store.settings().overlay.anchor, OverlayAnchor::bottomCenter);
    // The test expects a single click to turn launch-at-login off, so the seeded settings must
    // start with it on.
    window.click("general.launchAtLogin.switch");
    EXPECT_FALSE(store.settings().general.launchAtLogin);

    EXPECT_TRUE(window.shows("general.restoreDelayRow"));
    // `settle()` lets the page's bindings catch up before visibility is checked. Without it, the
    // delay row could still be showing right after the switch changes.
    window.click("general.restoreClipboard.switch");
    window.settle();
    EXPECT_FALSE(store.settings().insertion.restoreClipboard);
    EXPECT_FALSE(window.shows("general.restoreDelayRow")) << "the delay row hides with the switch";
    window.screenshot("settings-general-page-changed");
}

TEST_F(GeneralPageTest, TheChromiumRowSaysWhatToDoInsteadOfOfferingASwitchThatDoesNothing)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // The row exists but has no switch. Its subtitle carries the instructions, and the checks
    // below pin the key phrases in it.
    ASSERT_TRUE(window.shows("general.enhancedChromium"));
    EXPECT_FALSE(window.shows("general.enhancedChromium.switch"));
    const QString hint = window.item("general.enhancedChromium")->property("subtitle").toString();
    EXPECT_TRUE(hint.startsWith("В Linux включать не нужно")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("--force-renderer-accessibility")) << hint.toStdString();
    // The session's accessibility is switched on by the guide's row, which the
    // hint names as the user finds it; nothing switches it on unasked.
    EXPECT_FALSE(hint.contains("сам включает")) << hint.toStdString();
    // The permission's title comes from SystemPermissions rather than a literal, so the hint must
    // quote the row exactly as that title reads.
    const QString row = QString::fromStdString(SystemPermissions::title(SystemPermission::accessibility));
    for (const QString& way :
        {"«" + row + "»", QString("«Разрешить»"), QString("О программе → Первоначальная настройка")})
        EXPECT_TRUE(hint.contains(way)) << way.toStdString() << " in " << hint.toStdString();
}

TEST_F(GeneralPageTest, TheLinkRowNamesWhatSendsLinksHereAndPromisesNoSender)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // The link row's subtitle must list the three senders that are checked below and must not name
    // the three products listed after them.
    const QString hint = window.item("general.allowURLControl")->property("subtitle").toString();
    // No sender reaches the application here: the pill cannot say where a link came from.
    EXPECT_FALSE(hint.contains("покажет")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("откуда она пришла, Orvane не узнает")) << hint.toStdString();
    for (const char* sender : {"Ярлыки на рабочем столе", "скрипты", "сайт в браузере"})
        EXPECT_TRUE(hint.contains(QString::fromUtf8(sender))) << sender << " in " << hint.toStdString();
    for (const char* elsewhere : {"Быстрые команды", "Raycast", "Stream Deck"})
        EXPECT_FALSE(hint.contains(QString::fromUtf8(elsewhere))) << elsewhere << " in " << hint.toStdString();
}

TEST_F(GeneralPageTest, TheAutostartSettingsOpenOrTheRowSaysOrvaneKeepsTheEntryItself)
{
    FakeAutostart autostart;
    // The page's autostart button calls LaunchAtLogin::openSystemSettings on a fake, so the test
    // can count the opens and make the call fail.
    model.setOpenAutostartSettings([&autostart] { return LaunchAtLogin::openSystemSettings(autostart); });
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    const auto note = [&] { return window.item("general.autostartSettings")->property("subtitle").toString(); };

    window.click("general.autostartSettings.button");
    // While settings are available, the first click opens them once and the row's note stays
    // empty.
    EXPECT_EQ(autostart.settingsOpened, 1);
    EXPECT_EQ(note(), "");

    // With no settings to open, the click does not reach the fake's opener, so the count stays at
    // 1. The row then shows `managedHereText` instead.
    autostart.hasSettings = false;
    window.click("general.autostartSettings.button");
    window.settle();
    EXPECT_EQ(autostart.settingsOpened, 1);
    EXPECT_EQ(note().toStdString(), LaunchAtLogin::managedHereText);
    window.screenshot("settings-general-autostart-note");
}

// What a screen reader calls: each control's action does what a click does,
// and a control reports the state the page shows.
void act(QAccessibleInterface* control, const QString& action)
{
    // The ASSERTs end only this helper on failure. The calling test keeps running and reports its
    // own expectations afterwards.
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->actionInterface(), nullptr);
    ASSERT_TRUE(control->actionInterface()->actionNames().contains(action)) << action.toStdString();
    control->actionInterface()->doAction(action);
}

TEST_F(GeneralPageTest, AScreenReaderFlipsSwitchesAndReadsTheChosenTile)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // Every control is exercised with both the Toggle and the Press action, since a screen reader
    // may send either one.
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString press = QAccessibleActionInterface::pressAction();

    // A switch: Toggle and Press each flip the setting, and the switch follows.
    ASSERT_TRUE(store.settings().insertion.restoreClipboard);
    // Each action flips the setting, so two passes return it to where it began. Both times the
    // switch's checked state must match the store.
    for (const QString& action : {toggle, press}) {
        const bool before = store.settings().insertion.restoreClipboard;
        act(window.accessible("general.restoreClipboard.switch"), action);
        window.settle();
        EXPECT_NE(store.settings().insertion.restoreClipboard, before) << action.toStdString();
        EXPECT_EQ(window.accessible("general.restoreClipboard.switch")->state().checked,
            store.settings().insertion.restoreClipboard);
    }
    // The check box of an application override.
    for (const QString& action : {toggle, press}) {
        const bool before = store.settings().insertion.appOverrides.at(0).pressEnterAfter;
        // Row 0 is the seeded konsole override, whose Enter check box starts on.
        act(window.accessible("general.overrides.0.enter"), action);
        window.settle();
        EXPECT_NE(store.settings().insertion.appOverrides.at(0).pressEnterAfter, before) << action.toStdString();
    }

    // The tiles report which one is chosen, before and after a Press.
    auto chosen = [&](const char* tiles) {
        std::vector<int> checked;
        for (int i = 0; window.shows(QStringLiteral("%1.%2").arg(tiles).arg(i)); ++i) {
            QAccessibleInterface* tile = window.accessible(QStringLiteral("%1.%2").arg(tiles).arg(i));
            EXPECT_EQ(tile->role(), QAccessible::RadioButton) << tiles << " " << i;
            const QAccessible::State state = tile->state();
            EXPECT_TRUE(state.checkable) << tiles << " " << i;
            if (state.checked)
                checked.push_back(i);
        }
        return checked;
    };
    // With default settings the first tile of each group is the chosen one.
    EXPECT_EQ(chosen("general.recordingStyle"), std::vector<int>{0});
    EXPECT_EQ(chosen("general.overlayStyle"), std::vector<int>{0});
    act(window.accessible("general.recordingStyle.2"), press);
    window.settle();
    EXPECT_EQ(store.settings().hotkeys.style, RecordingStyle::toggle);
    EXPECT_EQ(chosen("general.recordingStyle"), std::vector<int>{2});
    // Pressing the tile that is already chosen must leave it chosen, not clear it the way a toggle
    // would.
    act(window.accessible("general.recordingStyle.2"), press);
    window.settle();
    EXPECT_EQ(chosen("general.recordingStyle"), std::vector<int>{2}) << "choosing the chosen tile keeps it chosen";
    // Tile state is also checked after a plain click, for the anchor group.
    window.click("general.overlayAnchor.2");
    EXPECT_EQ(chosen("general.overlayAnchor"), std::vector<int>{2});
}

TEST_F(GeneralPageTest, MenusChooseByTheirItems)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // The first click opens the menu. `settle()` lets its items appear before item 1
    // (accessibility) is clicked, and the closed menu's text then shows that choice.
    window.click("general.insertionMethod");
    window.settle();
    window.click("general.insertionMethod.1");
    EXPECT_EQ(store.settings().insertion.method, InsertionMethod::accessibility);
    EXPECT_EQ(window.item("general.insertionMethod")->property("text").toString(), "Напрямую (специальные возможности)");

    window.click("general.previewLines");
    window.settle();
    // Menu item 4 is the "5 lines" option, because the menu offers 0, 1, 2, 3 and 5 lines.
    window.click("general.previewLines.4");
    EXPECT_EQ(store.settings().overlay.previewLines, 5);
    EXPECT_EQ(window.item("general.previewLines")->property("text").toString(), "5 строк");
}

TEST_F(GeneralPageTest, TheOverridesCardAddsAndRemovesApps)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // The seeded override hides the empty-list hint.
    EXPECT_FALSE(window.shows("general.overrides.hint"));
    window.click("general.overrides.add");
    window.settle();
    window.screenshot("settings-general-add-menu");
    // Add-menu item 1 is Telegram, the second running app. It is appended after konsole.
    window.click("general.overrides.add.1");
    window.settle();
    ASSERT_EQ(store.settings().insertion.appOverrides.size(), 2u);
    EXPECT_EQ(store.settings().insertion.appOverrides.back().appName, "Telegram");

    // New rows start with Enter off, so clicking row 1's check box turns it on.
    window.click("general.overrides.1.enter");
    EXPECT_TRUE(store.settings().insertion.appOverrides.back().pressEnterAfter);
    // After the first removal the Telegram row moves up to index 0, so clicking `remove` on row 0
    // twice empties the list and brings the hint back.
    window.click("general.overrides.0.remove");
    window.click("general.overrides.0.remove");
    window.settle();
    EXPECT_TRUE(store.settings().insertion.appOverrides.empty());
    EXPECT_TRUE(window.shows("general.overrides.hint"));
}

// The same with a screen reader's Press alone: "Добавить" opens the running
// applications, an item adds its application and closes the menu, "Убрать"
// removes a row; a picker's item chooses as a click does.
TEST_F(GeneralPageTest, AScreenReaderAddsAndRemovesOverridesAndChoosesInMenus)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml"), properties(), QSize(760, 2200));
    ASSERT_TRUE(window.loaded());
    // `press()` returns whether the action ran. Every menu step here uses Press alone, with no
    // mouse click.
    ASSERT_TRUE(window.press("general.overrides.add"));
    ASSERT_TRUE(window.shows("general.overrides.add.1")) << "Добавить opened no menu";
    window.screenshot("settings-general-add-menu-pressed");
    EXPECT_TRUE(window.press("general.overrides.add.1"));
    ASSERT_EQ(store.settings().insertion.appOverrides.size(), 2u);
    EXPECT_EQ(store.settings().insertion.appOverrides.back().appName, "Telegram");
    // Choosing an item must also close the menu. If item 1 is still shown, the menu stayed open.
    EXPECT_FALSE(window.shows("general.overrides.add.1")) << "the menu stayed open";
    EXPECT_TRUE(window.press("general.overrides.0.remove"));
    ASSERT_EQ(store.settings().insertion.appOverrides.size(), 1u);
    EXPECT_EQ(store.settings().insertion.appOverrides[0].appName, "Telegram");

    // The insertion-method picker works the same way: Press opens it, and Press on item 1 both
    // chooses accessibility and closes it.
    ASSERT_TRUE(window.press("general.insertionMethod"));
    EXPECT_TRUE(window.press("general.insertionMethod.1"));
    EXPECT_EQ(store.settings().insertion.method, InsertionMethod::accessibility);
    EXPECT_FALSE(window.shows("general.insertionMethod.1")) << "the menu stayed open";
}

} // namespace
} // namespace orvane::test
