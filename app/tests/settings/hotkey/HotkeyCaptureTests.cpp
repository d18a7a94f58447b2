/*
 * Tests key capture at two levels. HotkeyCaptureMachine is fed hand-built key events, and each
 * call returns an outcome: recorded with a spec, refused, cancelled or goes on. HotkeyCapture runs
 * capture over a key monitor: begin installs the monitor and keeps a completion, refused keys
 * beep, and a recorded key removes the monitor before the completion runs. Starting again, or
 * pressing Escape, ends the running capture with nothing. FakeKeyMonitor stands in for the
 * monitor, logs install, beep and remove, and passes each press to whatever handler is installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/hotkey/HotkeyCapture.h"
#include "app/settings/hotkey/HotkeyCaptureMachine.h"
#include "app/tests/settings/hotkey/FakeKeyMonitor.h"

namespace orvane::test {
namespace {

using settings::HotkeyCapture;
using settings::HotkeyCaptureMachine;
using Kind = HotkeyCaptureMachine::Outcome::Kind;

// Stored key codes and event flags.
constexpr std::uint16_t keyK = 40, f6 = 97;
// These are the modifier key codes and their flag sets as the capture receives them. The flags of
// a flagsChanged event are what is held after it, so a release here carries 0.
constexpr std::uint16_t rightShift = 60, rightOption = 61, leftCommand = 55, leftShift = 56, leftControl = 59,
                        capsLock = 57, fn = 63;
constexpr std::uint64_t shiftFlags = 0x20000 | 0x2, rightShiftFlags = 0x20000 | 0x4, optionFlags = 0x80000 | 0x40,
                        commandFlags = 0x100000 | 0x8, controlFlags = 0x40000 | 0x1, capsFlags = 0x10000,
                        fnFlags = 0x800000;

// Only the type, code and flags vary in these tests; the last three fields are false, false and
// empty in every event built here.
KeyEvent down(std::uint16_t code, std::uint64_t flags = 0)
{
    return {KeyEvent::Type::keyDown, code, flags, false, false, std::nullopt};
}
KeyEvent up(std::uint16_t code, std::uint64_t flags = 0)
{
    return {KeyEvent::Type::keyUp, code, flags, false, false, std::nullopt};
}
// A modifier key going down (flags held after it) or up (flags left).
KeyEvent flags(std::uint16_t code, std::uint64_t flags)
{
    return {KeyEvent::Type::flagsChanged, code, flags, false, false, std::nullopt};
}

struct Case {
    std::string name;
    std::vector<KeyEvent> events;
    Kind last;                       // what the last event gave
    std::optional<HotkeySpec> spec;  // recorded
    int refusals;                    // beeps on the way
};

TEST(HotkeyCaptureMachine, SequencesAndTheirResults)
{
    // Notable sequences: a letter alone is refused when it goes down, and its release then just
    // goes on. Escape cancels only when nothing is held; Shift+Escape is refused, but
    // Command+Escape records. A right-hand modifier or fn records on its release, while a
    // left-hand one or Caps Lock records nothing. A refused key spoils only the hold it happened
    // in.
    const std::vector<Case> cases{
        {"Escape alone cancels", {down(escape)}, Kind::cancelled, std::nullopt, 0},
        {"Shift+Escape is refused", {flags(leftShift, shiftFlags), down(escape, shiftFlags)}, Kind::refused,
            std::nullopt, 1},
        {"Command+Escape is a combination", {flags(leftCommand, commandFlags), down(escape, commandFlags)},
            Kind::recorded, HotkeySpec(escape, HotkeyModifiers::command), 0},
        {"a letter alone is refused", {down(keyA), up(keyA)}, Kind::goesOn, std::nullopt, 1},
        {"a letter with Shift is refused", {flags(leftShift, shiftFlags), down(keyA, shiftFlags)}, Kind::refused,
            std::nullopt, 1},
        {"F6 alone", {down(f6)}, Kind::recorded, HotkeySpec::f6, 0},
        {"Shift+F6 keeps Shift", {flags(leftShift, shiftFlags), down(f6, shiftFlags)}, Kind::recorded,
            HotkeySpec(f6, HotkeyModifiers::shift), 0},
        {"right Option alone", {flags(rightOption, optionFlags), flags(rightOption, 0)}, Kind::recorded,
            HotkeySpec::rightOption, 0},
        {"left Command alone records nothing", {flags(leftCommand, commandFlags), flags(leftCommand, 0)},
            Kind::goesOn, std::nullopt, 0},
        {"left Shift alone records nothing", {flags(leftShift, shiftFlags), flags(leftShift, 0)}, Kind::goesOn,
            std::nullopt, 0},
        {"left Control alone records nothing", {flags(leftControl, controlFlags), flags(leftControl, 0)},
            Kind::goesOn, std::nullopt, 0},
        {"Caps Lock records nothing", {flags(capsLock, capsFlags), flags(capsLock, 0)}, Kind::goesOn, std::nullopt,
            0},
        {"right Option + K is a combination", {flags(rightOption, optionFlags), down(keyK, optionFlags)},
            Kind::recorded, HotkeySpec(keyK, HotkeyModifiers::option), 0},
        {"right Shift, A refused, release: nothing",
            {flags(rightShift, rightShiftFlags), down(keyA, rightShiftFlags), up(keyA, rightShiftFlags),
                flags(rightShift, 0)},
            Kind::goesOn, std::nullopt, 1},
        {"after a refused hold a new hold records",
            {flags(rightShift, rightShiftFlags), down(keyA, rightShiftFlags), flags(rightShift, 0),
                flags(rightOption, optionFlags), flags(rightOption, 0)},
            Kind::recorded, HotkeySpec::rightOption, 1},
        {"a refused letter with nothing held blocks no later hold",
            {down(keyA), up(keyA), flags(rightShift, rightShiftFlags), flags(rightShift, 0)}, Kind::recorded,
            HotkeySpec(ModifierKey::rightShift), 1},
        {"fn alone", {flags(fn, fnFlags), flags(fn, 0)}, Kind::recorded, HotkeySpec(ModifierKey::function), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine per case, so no hold or refusal carries over from one sequence into the
        // next.
        HotkeyCaptureMachine machine;
        HotkeyCaptureMachine::Outcome outcome;
        int refusals = 0;
        for (const KeyEvent& event : c.events) {
            outcome = machine.handle(event);
            // Outcome keeps only the latest result, so refusals earlier in the sequence are
            // tallied here as they happen; only the final outcome is compared.
            refusals += outcome.kind == Kind::refused ? 1 : 0;
        }
        EXPECT_EQ(outcome.kind, c.last);
        EXPECT_EQ(outcome.spec, c.spec);
        EXPECT_EQ(refusals, c.refusals);
    }
}

TEST(HotkeyCaptureMachine, ALeftModifierReleasedAfterARefusedHoldRecordsNothing)
{
    // Right Shift held and A refused; right Shift released while left Shift
    // is down, then left Shift released: no key of that hold is taken.
    HotkeyCaptureMachine machine;
    machine.handle(flags(rightShift, rightShiftFlags));
    machine.handle(down(keyA, rightShiftFlags));
    // Left Shift goes down while right Shift is still held. The flags keep right Shift's and add
    // 0x2, which shiftFlags also carries, so releasing right Shift next leaves exactly shiftFlags.
    machine.handle(flags(leftShift, rightShiftFlags | 0x2));
    machine.handle(flags(rightShift, shiftFlags));
    EXPECT_EQ(machine.handle(flags(leftShift, 0)).kind, Kind::goesOn);
    // Once the whole hold is released, no modifier key is left pending for a later release to
    // record.
    EXPECT_FALSE(machine.lastModifierKey());
}

std::string describe(const std::optional<HotkeySpec>& spec)
{
    if (!spec)
        return "nothing";
    // Gives text the tests can compare, such as key 97 for F6 or key 40 for K; a spec without a
    // key code counts as a modifier spec.
    return spec->keyCode ? "key " + std::to_string(*spec->keyCode) : "modifier";
}

TEST(HotkeyCapture, RecordsBeepsCancelsAndRemovesTheMonitorBeforeTheCompletion)
{
    FakeKeyMonitor monitor;
    HotkeyCapture capture;
    capture.setMonitor(&monitor);
    std::vector<std::string> results;

    capture.begin([&](std::optional<HotkeySpec> spec) {
        // The suffix would appear if the completion ran while the monitor's handler was still
        // installed, so its absence shows that removal comes first.
        results.push_back(describe(spec) + (monitor.installed() ? " (monitor still on)" : ""));
    });
    EXPECT_TRUE(capture.isRunning());
    EXPECT_EQ(capture.window(), &monitor.window);
    // A is refused with one beep while the capture keeps running; F6 then records and ends the
    // capture.
    monitor.press(down(keyA));
    monitor.press(down(f6));
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(capture.window(), nullptr);
    EXPECT_EQ(results, (std::vector<std::string>{"key 97"}));
    EXPECT_EQ(monitor.log, (std::vector<std::string>{"install", "beep", "remove"}));

    // Starting a capture while one runs ends the first with nothing.
    capture.begin([&](std::optional<HotkeySpec> spec) { results.push_back("first " + describe(spec)); });
    capture.begin([&](std::optional<HotkeySpec> spec) { results.push_back("second " + describe(spec)); });
    // Escape reaches only the second capture and cancels it; the first had already ended with
    // nothing when the second began.
    monitor.press(down(escape));
    EXPECT_EQ(results, (std::vector<std::string>{"key 97", "first nothing", "second nothing"}));

    // Idle: cancel does nothing.
    capture.cancel();
    EXPECT_EQ(results.size(), 3u);
}

TEST(HotkeyCapture, ACompletionMayBeginTheNextCapture)
{
    FakeKeyMonitor monitor;
    HotkeyCapture capture;
    capture.setMonitor(&monitor);
    std::vector<std::string> results;
    capture.begin([&](std::optional<HotkeySpec> spec) {
        results.push_back("first " + describe(spec));
        // The completion starts a new capture from inside the handler that is finishing.
        // FakeKeyMonitor calls a copy of the handler, so replacing it here is allowed.
        capture.begin([&](std::optional<HotkeySpec> next) { results.push_back("second " + describe(next)); });
    });
    monitor.press(down(f6));
    EXPECT_TRUE(capture.isRunning());
    // Command+K goes to the second completion, while the first completion stays called once.
    monitor.press(down(keyK, commandFlags));
    EXPECT_EQ(results, (std::vector<std::string>{"first key 97", "second key 40"}));
}

} // namespace
} // namespace orvane::test
