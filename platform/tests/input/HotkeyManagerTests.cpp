/*
 * Drives HotkeyManager through a FakeHotkeyTap and a manual scheduler. Each test configures
 * hotkeys from AppSettings, starts the manager and feeds key and flag events to the tap, whose
 * return value says whether the event was swallowed. Dictation actions, commands and tap state
 * changes are posted to the main queue, so take() runs pending work before reading them. The tests
 * cover the hold, hybrid and toggle styles, exact modifier matching, recovery after the tap is
 * disabled, and the watchdog that creates or re-enables the tap.
 */
#include "platform/input/HotkeyManager.h"

#include <gtest/gtest.h>

#include "core/common/CoreLog.h"
#include "platform/fake/FakeHotkeyTap.h"
#include "InputFixture.h"

namespace orvane {
namespace {

using Action = HotkeyGesture::Action;
using Fired = std::pair<Action, std::optional<Uuid>>;

// Key codes and flag masks in the form the tap fake takes; each right-side down mask combines the
// generic modifier mask with one more bit and is passed as the flags of a press.
constexpr std::uint16_t rightOptionCode = 61;
constexpr std::uint16_t rightCommandCode = 54;
constexpr std::uint16_t fnCode = 63;
constexpr std::uint16_t shiftCode = 56;
constexpr std::uint16_t f6 = 97;
constexpr std::uint16_t letterA = 0;
constexpr std::uint16_t escape = 53;
using testing::control;
using testing::LogCapture;
using testing::shift;
constexpr std::uint64_t option = 0x80000;
constexpr std::uint64_t command = 0x100000;
constexpr std::uint64_t capsLock = 0x10000;
constexpr std::uint64_t rightOptionDown = option | 0x40;
constexpr std::uint64_t rightCommandDown = command | 0x10;

class HotkeyManagerTest : public ::testing::Test {
protected:
    // The report callback records message and tag; manager is the last member, so the tap, the
    // queue and every vector its callbacks write to exist before it and outlive it.
    HotkeyManagerTest()
        : manager(tap, queue, [this](std::string_view m, std::string_view g) { reports.emplace_back(m, g); })
    {
        manager.onDictation = [this](Action a, std::optional<Uuid> mode) { fired.emplace_back(a, mode); };
        manager.onCommand = [this](HotkeyManager::Command c) { commands.push_back(c); };
        manager.onTapStateChange = [this](bool on) { tapStates.push_back(on); };
    }

    // With a mode hotkey, assigns it to the first mode that is not active and keeps that mode's id
    // in modeID, so tests can expect it in fired actions.
    void configure(HotkeySpec main, RecordingStyle style = RecordingStyle::hybrid,
        std::optional<HotkeySpec> modeHotkey = std::nullopt)
    {
        settings.hotkeys.main = main;
        settings.hotkeys.style = style;
        if (modeHotkey) {
            for (Mode& mode : settings.modes.list)
                if (mode.id != settings.modes.activeID) {
                    mode.hotkey = modeHotkey;
                    modeID = mode.id;
                    break;
                }
        }
        manager.configure(settings);
    }

    // Delivers what the manager posted to the main queue.
    std::vector<Fired> take()
    {
        // Actions arrive through the queue, so nothing is seen until pending work runs; the
        // exchange also empties fired for the next check.
        queue.runPending();
        return std::exchange(fired, {});
    }
    void wait(double seconds) { queue.advance(seconds); }

    FakeHotkeyTap tap;
    ManualScheduler queue;
    AppSettings settings;
    std::optional<Uuid> modeID;
    std::vector<Fired> fired;
    std::vector<HotkeyManager::Command> commands;
    std::vector<bool> tapStates;
    std::vector<std::pair<std::string, std::string>> reports;
    HotkeyManager manager;
};

// One press of the lone right Option key held for a while, by style.
struct HoldCase {
    RecordingStyle style;
    double held;
    std::vector<Action> expected;
};

TEST_F(HotkeyManagerTest, LoneModifierPressByStyleAndHoldTime)
{
    // Hold style cancels on a short press and stops on a long one. Hybrid treats a short press as
    // a tap that leaves recording running and stops a long one only if something was spoken. In
    // toggle style the release does nothing.
    const HoldCase cases[] = {
        {RecordingStyle::hold, 0.1, {Action::start, Action::cancel}},
        {RecordingStyle::hold, 1.0, {Action::start, Action::stop}},
        {RecordingStyle::hybrid, 0.3, {Action::start}},
        {RecordingStyle::hybrid, 1.0, {Action::start, Action::stopIfSpoken}},
        {RecordingStyle::toggle, 1.0, {Action::start}},
    };
    for (const HoldCase& c : cases) {
        // Packs style and hold time into one number so each case can be told apart in failure
        // output.
        SCOPED_TRACE(static_cast<int>(c.style) * 100 + c.held);
        // Clears gesture state left over from the previous case.
        manager.resetGesture();
        configure(HotkeySpec::rightOption, c.style);
        ASSERT_TRUE(manager.start());
        EXPECT_FALSE(tap.flagsChanged(rightOptionCode, rightOptionDown)) << "flag changes are never swallowed";
        wait(c.held);
        EXPECT_FALSE(tap.flagsChanged(rightOptionCode, 0));
        std::vector<Action> actions;
        // The main hotkey belongs to no mode, so every action carries nullopt.
        for (const Fired& f : take()) {
            actions.push_back(f.first);
            EXPECT_EQ(f.second, std::nullopt);
        }
        EXPECT_EQ(actions, c.expected);
    }
}

TEST_F(HotkeyManagerTest, SecondTapStopsInHybridAndToggle)
{
    for (RecordingStyle style : {RecordingStyle::hybrid, RecordingStyle::toggle}) {
        manager.resetGesture();
        configure(HotkeySpec::rightOption, style);
        manager.start();
        tap.flagsChanged(rightOptionCode, rightOptionDown);
        wait(0.2);
        tap.flagsChanged(rightOptionCode, 0);
        // The second tap comes two seconds later, while recording is running.
        wait(2);
        tap.flagsChanged(rightOptionCode, rightOptionDown);
        wait(0.2);
        tap.flagsChanged(rightOptionCode, 0);
        EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));
        EXPECT_EQ(manager.activeTrigger(), std::nullopt) << "a stop clears the active trigger";
    }
}

// A hybrid press whose events carry their own times, handled `handledAfter`
// seconds apart on the main thread.
struct TimedPressCase {
    const char* name;
    bool loneModifier;
    double heldByEventTimes;
    double handledAfter;
    std::vector<Action> expected;
};

TEST_F(HotkeyManagerTest, EventTimesDecideATapFromAHold)
{
    const TimedPressCase cases[] = {
        {"F6 tapped, its release read late", false, 0.1, 1.5, {Action::start}},
        {"F6 held, both events read at once", false, 1.0, 0, {Action::start, Action::stopIfSpoken}},
        {"right Option tapped, its release read late", true, 0.1, 1.5, {Action::start}},
        {"right Option held, both events read at once", true, 1.0, 0, {Action::start, Action::stopIfSpoken}},
    };
    for (const TimedPressCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.resetGesture();
        configure(c.loneModifier ? HotkeySpec::rightOption : HotkeySpec::f6, RecordingStyle::hybrid);
        ASSERT_TRUE(manager.start());
        // An arbitrary event clock unrelated to the scheduler's time, so only the gap between the
        // two event times can matter.
        const double pressedAt = 5000.25;
        const double releasedAt = pressedAt + c.heldByEventTimes;
        if (c.loneModifier) {
            tap.send({KeyEvent::Type::flagsChanged, rightOptionCode, rightOptionDown, false, false, pressedAt});
            wait(c.handledAfter);
            tap.send({KeyEvent::Type::flagsChanged, rightOptionCode, 0, false, false, releasedAt});
        } else {
            EXPECT_TRUE(tap.send({KeyEvent::Type::keyDown, f6, 0, false, false, pressedAt}));
            wait(c.handledAfter);
            EXPECT_TRUE(tap.send({KeyEvent::Type::keyUp, f6, 0, false, false, releasedAt}));
        }
        std::vector<Action> actions;
        for (const Fired& f : take())
            actions.push_back(f.first);
        // A release read 1.5 s late still counts as a tap, and a one-second hold read at once
        // still counts as a hold: the event times decide, not the handling delay.
        EXPECT_EQ(actions, c.expected);
    }
}

TEST_F(HotkeyManagerTest, CombinationIsSwallowedWithRepeatsAndOneKeyUp)
{
    configure(HotkeySpec::f6, RecordingStyle::hold);
    manager.start();
    EXPECT_TRUE(tap.keyDown(f6));
    wait(0.5);
    // The third argument marks an auto-repeat, which is swallowed like the press.
    EXPECT_TRUE(tap.keyDown(f6, 0, true));
    EXPECT_TRUE(tap.keyDown(f6, 0, true));
    EXPECT_EQ(manager.heldComboKey(), f6);
    // The key-up that ends the held combination is swallowed, and the held key is cleared.
    EXPECT_TRUE(tap.keyUp(f6));
    EXPECT_FALSE(tap.keyUp(f6)) << "only one key-up is swallowed";
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, CombinationMatchesExactModifiersOnly)
{
    configure(HotkeySpec::f6); // Shift-F6 pastes the last dictation by default
    manager.start();
    EXPECT_FALSE(tap.keyDown(f6, control)) << "an extra modifier does not match";
    EXPECT_FALSE(tap.keyUp(f6, control));
    EXPECT_TRUE(take().empty());

    EXPECT_TRUE(tap.keyDown(f6, shift | capsLock)) << "Caps Lock does not prevent a match";
    EXPECT_TRUE(tap.keyDown(f6, shift, true));
    // Shift-F6 matches the paste-last command, so it yields a command and no dictation action.
    EXPECT_TRUE(tap.keyUp(f6, shift));
    queue.runPending();
    EXPECT_EQ(commands, std::vector<HotkeyManager::Command>{HotkeyManager::Command::pasteLast});
    EXPECT_TRUE(take().empty());

    // Caps Lock alone with F6 still matches the main hotkey and starts.
    EXPECT_TRUE(tap.keyDown(f6, capsLock));
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, OwnPostedKeysPassEvenWhenTheyMatch)
{
    settings.hotkeys.pasteLast = HotkeySpec(9, HotkeyModifiers::control); // Ctrl-V
    configure(HotkeySpec::f6);
    manager.start();
    // The fifth field marks an event the app posted itself; such events pass and trigger nothing,
    // whether they match a command or the main hotkey.
    EXPECT_FALSE(tap.send({KeyEvent::Type::keyDown, 9, control, false, true, std::nullopt}));
    EXPECT_FALSE(tap.send({KeyEvent::Type::keyUp, 9, control, false, true, std::nullopt}));
    EXPECT_FALSE(tap.send({KeyEvent::Type::keyDown, f6, 0, false, true, std::nullopt}));
    queue.runPending();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(take().empty());
}

TEST_F(HotkeyManagerTest, LoneModifierWithALetterIsAShortcutNotADictation)
{
    configure(HotkeySpec::rightOption, RecordingStyle::hold);
    manager.start();
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    EXPECT_FALSE(tap.keyDown(letterA, rightOptionDown)) << "the letter reaches the application";
    EXPECT_FALSE(tap.keyUp(letterA, rightOptionDown));
    wait(1);
    tap.flagsChanged(rightOptionCode, 0);
    // In hold style the shortcut turns the long press into a cancel rather than a stop.
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::cancel, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, LoneModifierRefusedWithForeignModifiers)
{
    configure(HotkeySpec::rightOption, RecordingStyle::hold);
    manager.start();
    // Shift is already down when right Option is pressed and released.
    tap.flagsChanged(shiftCode, shift | 0x2);
    tap.flagsChanged(rightOptionCode, shift | 0x2 | rightOptionDown);
    tap.flagsChanged(rightOptionCode, shift | 0x2);
    EXPECT_TRUE(take().empty()) << "Right Option with Shift down does not start";

    configure(HotkeySpec(ModifierKey::function), RecordingStyle::hold);
    // fn is pressed together with Option.
    tap.flagsChanged(fnCode, option | 0x800000);
    tap.flagsChanged(fnCode, 0);
    EXPECT_TRUE(take().empty()) << "fn with any modifier does not start";

    // fn pressed alone starts recording; a modifier that joins later does not count against it,
    // and the release stops.
    tap.flagsChanged(fnCode, 0x800000);
    wait(1);
    tap.flagsChanged(shiftCode, 0x800000 | shift | 0x2); // Shift joins while fn is held: no interruption
    tap.flagsChanged(fnCode, shift | 0x2);
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, TwoLoneModifierHotkeysDoNotDisturbEachOther)
{
    configure(HotkeySpec::rightOption, RecordingStyle::hold, HotkeySpec(ModifierKey::rightCommand));
    manager.start();
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    // Right Command goes down and up while right Option stays held; as a different mode hotkey it
    // neither starts nor interrupts anything.
    tap.flagsChanged(rightCommandCode, rightOptionDown | rightCommandDown);
    tap.flagsChanged(rightCommandCode, rightOptionDown);
    wait(1);
    tap.flagsChanged(rightOptionCode, 0);
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, ModeHotkeyIgnoredWhileAnotherTriggerRecordsButStopsAMenuRecording)
{
    configure(HotkeySpec::rightOption, RecordingStyle::hybrid, HotkeySpec(ModifierKey::rightCommand));
    manager.start();
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    tap.flagsChanged(rightOptionCode, 0); // a tap: recording goes on
    wait(1);
    // The mode hotkey is pressed while the main trigger is recording, and it is ignored.
    tap.flagsChanged(rightCommandCode, rightCommandDown);
    tap.flagsChanged(rightCommandCode, 0);
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}}));

    manager.resetGesture();
    manager.gesture.adoptRecording(); // started from the menu: no active trigger
    tap.flagsChanged(rightCommandCode, rightCommandDown);
    // It stops on the press and carries the mode's id; the release adds nothing.
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::stop, modeID}}));
    tap.flagsChanged(rightCommandCode, 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(HotkeyManagerTest, LostReleaseIsLoggedAndStopsAHoldRecording)
{
    LogCapture log;
    configure(HotkeySpec::rightOption, RecordingStyle::hold);
    manager.start();
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    wait(1);
    // A second press with no release in between: hold style treats it as a new press, which stops
    // the recording.
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    EXPECT_TRUE(log.has("Горячая клавиша: не пришло отпускание прошлого нажатия — считаю это нажатие новым"));
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));

    configure(HotkeySpec::rightOption, RecordingStyle::hybrid);
    manager.resetGesture();
    tap.flagsChanged(rightOptionCode, rightOptionDown);
    tap.flagsChanged(rightOptionCode, rightOptionDown); // hybrid: the second press is a fresh one and stops
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}, {Action::stop, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, EscapeIsSwallowedOnlyWhenConsumed)
{
    bool consumes = false;
    manager.onEscape = [&] { return consumes; };
    configure(HotkeySpec::rightOption, RecordingStyle::hybrid);
    manager.start();
    // With consumes false, escape passes both down and up.
    EXPECT_FALSE(tap.keyDown(escape));
    EXPECT_FALSE(tap.keyUp(escape));

    tap.flagsChanged(rightOptionCode, rightOptionDown);
    tap.flagsChanged(rightOptionCode, 0);
    consumes = true;
    // While recording, a consumed escape is swallowed, ends the gesture and clears the trigger;
    // only its matching key-up is swallowed, and it fires no dictation action.
    EXPECT_TRUE(tap.keyDown(escape));
    EXPECT_FALSE(manager.gesture.isRecording());
    EXPECT_EQ(manager.activeTrigger(), std::nullopt);
    EXPECT_TRUE(tap.keyUp(escape));
    EXPECT_FALSE(tap.keyUp(escape));
    EXPECT_EQ(take(), (std::vector<Fired>{{Action::start, std::nullopt}}));
}

TEST_F(HotkeyManagerTest, PausedTapLetsEverythingThrough)
{
    configure(HotkeySpec::f6);
    manager.start();
    // While paused, even matching keys pass and nothing is posted.
    manager.isPaused = true;
    EXPECT_FALSE(tap.keyDown(f6));
    EXPECT_FALSE(tap.keyUp(f6));
    EXPECT_FALSE(tap.keyDown(f6, shift));
    queue.runPending();
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(commands.empty());
}

TEST_F(HotkeyManagerTest, ConfigureBuildsTriggersCommandsAndSwallowableCombos)
{
    // Adds a revert command bound to code 15 with Control and Option.
    settings.hotkeys.revert = HotkeySpec(15, HotkeyModifiers::control | HotkeyModifiers::option);
    configure(HotkeySpec::optionSpace, RecordingStyle::toggle, HotkeySpec::rightOption);
    // The main trigger comes first with no mode id, then the mode trigger with its id.
    ASSERT_EQ(manager.triggers().size(), 2u);
    EXPECT_EQ(manager.triggers()[0], (HotkeyManager::DictationTrigger{HotkeySpec::optionSpace, std::nullopt}));
    EXPECT_EQ(manager.triggers()[1], (HotkeyManager::DictationTrigger{HotkeySpec::rightOption, modeID}));
    // There are two commands: the default paste-last and the revert set above.
    EXPECT_EQ(manager.commands().size(), 2u);
    EXPECT_EQ(manager.gesture.style, RecordingStyle::toggle);
    manager.start();
    // Swallowable combos in order: main, paste-last, revert, then escape with its third field set;
    // the lone-modifier mode hotkey is not a combo.
    EXPECT_EQ(tap.combos,
        (std::vector<KeyCombo>{{49, option, false}, {97, shift, false}, {15, control | option, false}, {53, 0, true}}));
}

TEST_F(HotkeyManagerTest, UntrustedStartFailsAndTheWatchdogCreatesTheTapOnceAllowed)
{
    LogCapture log;
    // With the tap neither trusted nor creatable, start fails, logs the missing accessibility
    // permission and fires no state callback.
    tap.trusted = false;
    tap.creatable = false;
    configure(HotkeySpec::f6);
    EXPECT_FALSE(manager.start());
    EXPECT_FALSE(manager.isTapActive());
    EXPECT_TRUE(tapStates.empty()) << "no change, no callback";
    EXPECT_TRUE(log.has("Не удалось создать перехват клавиатуры — нет разрешения Универсальный доступ"));
    // Six seconds of watchdog ticks while permission is still refused leave the tap off.
    wait(6);
    EXPECT_FALSE(manager.isTapActive());

    tap.trusted = true;
    tap.creatable = true;
    // Within three seconds of permission the watchdog creates the tap and reports it once.
    wait(3);
    EXPECT_TRUE(manager.isTapActive());
    EXPECT_EQ(tapStates, std::vector<bool>{true});
    EXPECT_TRUE(manager.start()) << "a second start does nothing";
}

TEST_F(HotkeyManagerTest, DisabledTapIsReenabledAndForgetsLostKeyUps)
{
    LogCapture log;
    configure(HotkeySpec::f6);
    manager.start();
    // Shift-F6 is swallowed as paste-last, and its key-up never arrives before the tap is
    // disabled.
    EXPECT_TRUE(tap.keyDown(f6, shift)); // a command whose key-up will be lost
    // Disabling by timeout re-enables the tap at once, logs it and sends one report with its tag.
    tap.disable(HotkeyTap::Disabled::byTimeout);
    EXPECT_TRUE(tap.enabled);
    EXPECT_TRUE(log.has("Перехват клавиатуры отключён системой (Orvane не ответил вовремя) — включаю снова"));
    EXPECT_EQ(reports,
        (std::vector<std::pair<std::string, std::string>>{
            {"Перехват клавиатуры отключён системой: Orvane не ответил вовремя", "hotkey-tap-timeout"}}));
    EXPECT_FALSE(tap.keyUp(f6)) << "a key-up lost while the tap was off swallows no later key-up";

    // Disabling by user input is also logged and re-enabled, but adds no report.
    tap.disable(HotkeyTap::Disabled::byUserInput);
    EXPECT_TRUE(log.has("Перехват клавиатуры отключён системой (ввод пользователя) — включаю снова"));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(HotkeyManagerTest, WatchdogBringsBackALostTap)
{
    LogCapture log;
    configure(HotkeySpec::f6);
    manager.start();
    EXPECT_TRUE(tap.keyDown(f6));
    tap.enabled = false; // lost without notice
    // Within three seconds the watchdog finds the tap off, enables it with one call and logs it.
    wait(3);
    EXPECT_TRUE(tap.enabled);
    EXPECT_EQ(tap.enableCalls, 1);
    EXPECT_TRUE(log.has("Перехват клавиатуры был отключён системой — включаю снова"));
    // The held F6 is forgotten, so its key-up passes.
    EXPECT_FALSE(tap.keyUp(f6));
    EXPECT_EQ(manager.heldComboKey(), std::nullopt);
}

} // namespace
} // namespace orvane
