/*
 * Tests HotkeyFieldModel, the view model of one hotkey button, on top of the shell fixture's
 * model. Each field reads its spec from the settings store and reports a recorded or cleared spec
 * through a callback that the fixture logs and writes back, so text and warnings follow the store.
 * Activating a field starts a HotkeyCapture driven by FakeKeyMonitor. While it runs, the app's
 * hotkeys are paused and the UI state names the field being recorded.
 */
#include "app/settings/hotkey/HotkeyFieldModel.h"
#include "app/tests/settings/hotkey/FakeKeyMonitor.h"
#include "app/tests/shell/ShellFixture.h"

namespace orvane::test {
namespace {

using settings::HotkeyCapture;
using settings::HotkeyFieldModel;

// 98 is one above F6's 97, and like F6 it is accepted with no modifier.
constexpr std::uint16_t f7 = 98;

class HotkeyField : public ShellTest {
protected:
    HotkeyField()
    {
        capture.setMonitor(&keys);
        build();
    }

    // A field over the main or paste-last hotkey, storing what it records.
    std::unique_ptr<HotkeyFieldModel> field(const QString& id, HotkeyFieldModel::Options options = {})
    {
        // The spec is read from the store on each call, so a field always reflects the current
        // settings; main is always set, while pasteLast may be empty.
        auto spec = [this, id]() -> std::optional<HotkeySpec> {
            const auto& hotkeys = model->settingsStore().settings().hotkeys;
            return id == "main" ? std::optional(hotkeys.main) : hotkeys.pasteLast;
        };
        // Every change a field hands out is logged before it is stored. An empty spec resets main
        // to F6 and unsets pasteLast.
        auto change = [this, id](std::optional<HotkeySpec> spec) {
            changes.push_back(spec);
            model->settingsStore().update([&](AppSettings& s) {
                if (id == "main")
                    s.hotkeys.main = spec.value_or(HotkeySpec::f6);
                else
                    s.hotkeys.pasteLast = spec;
            });
        };
        return std::make_unique<HotkeyFieldModel>(*model, capture, id, std::move(options), spec, change);
    }

    // Empty while no field records; otherwise it holds the id passed to field().
    std::optional<std::string> recordingFor() const { return model->ui().settings.recordingHotkeyFor(); }

    FakeKeyMonitor keys;
    HotkeyCapture capture;
    std::vector<std::optional<HotkeySpec>> changes;
};

TEST_F(HotkeyField, RecordingPausesTheHotkeysAndHandsTheNewOneToTheOwner)
{
    auto main = field("main");
    EXPECT_EQ(main->text(), "F6");
    // Activating starts recording. The field shows the recording text in the accent tone, its
    // tooltip offers to cancel, and the hotkeys are paused so the old key cannot fire while a new
    // one is pressed.
    main->activate();
    EXPECT_TRUE(main->recording());
    EXPECT_EQ(recordingFor(), "main");
    EXPECT_TRUE(model->hotkeys().isPaused);
    EXPECT_EQ(main->text(), HotkeyFieldModel::recordingText);
    EXPECT_EQ(main->tone(), "accent");
    EXPECT_EQ(main->tooltip(), "Отменить");

    // A alone is refused with a beep and recording goes on. F7 then records, resumes the hotkeys
    // and reaches the owner exactly once, with no modifiers.
    keys.press(keyA);
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_TRUE(main->recording());
    keys.press(f7);
    EXPECT_FALSE(main->recording());
    EXPECT_FALSE(model->hotkeys().isPaused);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], HotkeySpec(f7, HotkeyModifiers{}));
    EXPECT_EQ(main->text(), "F7");
}

TEST_F(HotkeyField, EveryWayOutResumesTheHotkeysAndKeepsTheOldOne)
{
    auto main = field("main");
    auto pasteLast = field("pasteLast");
    struct Way {
        std::string name;
        std::function<void()> out;
    };
    // Every way out must leave the hotkeys running, no field named as recording, no change logged
    // and main still F6. Activating the recording field again ends it. Starting pasteLast moves
    // recording there, with the hotkeys still paused, before that recording is cancelled too.
    const std::vector<Way> ways{
        {"Escape", [&] { keys.press(escape); }},
        {"a click on the recording field", [&] { main->activate(); }},
        {"the window closing", [&] { capture.cancel(); }},
        {"another field starting", [&] {
             pasteLast->activate();
             EXPECT_EQ(recordingFor(), "pasteLast");
             EXPECT_TRUE(model->hotkeys().isPaused);
             capture.cancel();
         }},
        {"the field going away", [&] { main.reset(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Only the last way destroys the field; rebuilding here lets that way stand anywhere in
        // the list.
        if (!main)
            main = field("main");
        main->activate();
        ASSERT_TRUE(model->hotkeys().isPaused);
        way.out();
        EXPECT_FALSE(model->hotkeys().isPaused);
        EXPECT_EQ(recordingFor(), std::nullopt);
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(model->settingsStore().settings().hotkeys.main, HotkeySpec::f6);
    }
}

TEST_F(HotkeyField, ClearButtonAndPlaceholder)
{
    // Going by these tests, the first option allows a clear button and its string is the text
    // shown when nothing is set, while the third flag with its label makes a compact field.
    auto pasteLast = field("pasteLast", {true, "Не назначено", false, {}});
    auto main = field("main", {false, {}, false, {}});
    // pasteLast holds a spec, so its clear button shows; the button hides while recording and
    // after clearing.
    EXPECT_TRUE(pasteLast->showsClear());
    EXPECT_FALSE(main->showsClear());
    pasteLast->activate();
    EXPECT_FALSE(pasteLast->showsClear());
    capture.cancel();

    // Clearing hands the owner an empty spec, which the fixture stores. The field then falls back
    // to the placeholder in the secondary tone, and an unset hotkey has no warnings.
    pasteLast->clear();
    EXPECT_EQ(changes, (std::vector<std::optional<HotkeySpec>>{std::nullopt}));
    EXPECT_EQ(pasteLast->text(), "Не назначено");
    EXPECT_EQ(pasteLast->tone(), "secondary");
    EXPECT_FALSE(pasteLast->showsClear());
    EXPECT_TRUE(pasteLast->warnings().isEmpty());
}

TEST_F(HotkeyField, WarningsForConflictsAndSharedShortcuts)
{
    // Both hotkeys are plain A, which draws two warnings: a key with no Ctrl, Alt or Super gets in
    // the way of typing, and the same shortcut also belongs to another command.
    model->settingsStore().update([](AppSettings& s) {
        s.hotkeys.main = HotkeySpec(keyA, HotkeyModifiers{});
        s.hotkeys.pasteLast = HotkeySpec(keyA, HotkeyModifiers{});
    });
    auto main = field("main");
    auto compact = field("pasteLast", {false, {}, true, "Вставить последнее"});
    const QStringList expected{"Клавиша без Ctrl, Alt или Super будет мешать обычному набору текста.",
        "Это сочетание уже назначено другой команде — сработает только одна."};
    EXPECT_EQ(main->warnings(), expected);
    // The full field keeps the primary tone and its usual tooltip. The compact field signals
    // warnings by turning orange and putting them, joined with spaces, into its tooltip.
    EXPECT_EQ(main->tone(), "primary");
    EXPECT_EQ(main->tooltip(), "Нажми, чтобы назначить другое сочетание");
    EXPECT_EQ(compact->tone(), "orange");
    EXPECT_EQ(compact->tooltip(), expected.join(' '));

    // Unsetting pasteLast removes only the shared-shortcut warning. F6 alone then draws none,
    // though it has no modifier either.
    model->settingsStore().update([](AppSettings& s) { s.hotkeys.pasteLast = std::nullopt; });
    EXPECT_EQ(main->warnings(), QStringList{expected.front()});
    model->settingsStore().update([](AppSettings& s) { s.hotkeys.main = HotkeySpec::f6; });
    EXPECT_TRUE(main->warnings().isEmpty());
}

// The field names a hotkey as Linux writes it and warns of the desktop's own
// shortcuts it would fight with.
TEST_F(HotkeyField, NamesAndWarningsSpeakOfThisDesktop)
{
    using M = HotkeyModifiers;
    struct Case {
        HotkeySpec spec;
        QString text;
        QString warning; // empty: none
    };
    // By the expected texts, command reads as Super, option as Alt and control as Ctrl, and a
    // right-hand modifier spec reads as Правый plus the key's name. Several common combinations
    // carry a warning about the desktop shortcut they collide with.
    const Case cases[] = {
        {HotkeySpec::f6, "F6", ""},
        {HotkeySpec(98, M::shift), "Shift+F7", ""},
        {HotkeySpec::optionSpace, "Alt+Space", "Alt+Space открывает меню окна (GNOME, KDE, Xfce)."},
        {HotkeySpec(49, M::command), "Super+Space", "Super+Space переключает раскладку в GNOME."},
        {HotkeySpec(49, M::control), "Ctrl+Space", "Ctrl+Space часто включает метод ввода (IBus, Fcitx)."},
        {HotkeySpec(ModifierKey::rightCommand), "Правый Super", "Super часто открывает обзор (GNOME) или меню приложений (KDE)."},
        {HotkeySpec(ModifierKey::rightControl), "Правый Ctrl", ""},
        {HotkeySpec(ModifierKey::rightOption), "Правый Alt", ""},
        {HotkeySpec(48, M::option), "Alt+Tab", "Alt+Tab переключает окна."},
        {HotkeySpec(17, M::control | M::option), "Ctrl+Alt+T", "Ctrl+Alt+T открывает терминал."},
        {HotkeySpec(ModifierKey::function), "Fn",
            "Fn не доходит до программ в X11 — такая клавиша не сработает. Выбери другую."},
        {HotkeySpec(36, M::control | M::shift), "Ctrl+Shift+Enter", ""},
    };
    auto main = field("main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Changing the store is enough: the same field reports the new text and warnings without
        // being rebuilt.
        model->settingsStore().update([&](AppSettings& s) { s.hotkeys.main = c.spec; });
        EXPECT_EQ(main->text(), c.text);
        EXPECT_EQ(main->warnings(), c.warning.isEmpty() ? QStringList{} : QStringList{c.warning});
    }
}

} // namespace
} // namespace orvane::test
