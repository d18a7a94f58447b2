/*
 * Table-driven check of HotkeyGesture, which turns timed presses and releases of one hotkey into
 * start, stop, cancel and stopIfSpoken actions under the hybrid, hold and toggle styles. Five
 * states are named here for the test only: machineIn reaches each through public calls, and the
 * expected end state is built the same way and compared whole, pending press time included. Every
 * case runs once per listed style, checks the action returned by each step, then the end state and
 * isRecording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/HotkeyGesture.h"

using namespace orvane;

namespace {

using Action = HotkeyGesture::Action;
using Style = RecordingStyle;

// Test-side names, defined only by the call sequences in machineIn.
enum class State { idle, starting, latched, heldWhileLatched, stopping };

// A machine in `state` with its pending press at `pressedAt`, reached through
// the public interface only.
HotkeyGesture machineIn(State state, Style style, double pressedAt)
{
    HotkeyGesture g(style);
    switch (state) {
    case State::idle: break;
    case State::starting: g.press(pressedAt); break;
    // adoptRecording puts the machine in latched from any state and in any style, as the adopt
    // rows check.
    case State::latched: g.adoptRecording(); break;
    case State::heldWhileLatched:
        g.adoptRecording();
        // In hold style a press while latched does not stop, so it leaves a pending press with the
        // recording still on.
        g.style = Style::hold;
        g.press(pressedAt);
        break;
    case State::stopping:
        g.adoptRecording();
        // In toggle style a press while latched returns stop and leaves the pending press of a
        // stopping machine.
        g.style = Style::toggle;
        g.press(pressedAt);
        break;
    }
    // The requested style is set last, so a state reached through another style is still tested in
    // every style, for example heldWhileLatched in toggle.
    g.style = style;
    return g;
}

enum class Event { press, release, interrupted, forget, reset, adopt, setTapThreshold, setMinHold };

struct GestureStep {
    Event event;
    double time = 0; // the event time; the new value for the two threshold settings
    Action action = Action::none;
};

struct GestureCase {
    std::string name;
    std::vector<Style> styles;
    State from;
    std::vector<GestureStep> steps;
    State to;
    double pendingPressAt = 0; // of the end state, when it has a pending press
};

constexpr double p0 = 0.0; // the pending press of every start state that has one

// Style sets for the rows; anyStyle means the row must hold in all three.
const std::vector<Style> anyStyle{Style::hybrid, Style::hold, Style::toggle};
const std::vector<Style> hybrid{Style::hybrid};
const std::vector<Style> hold{Style::hold};
const std::vector<Style> toggle{Style::toggle};
const std::vector<Style> hybridOrToggle{Style::hybrid, Style::toggle};

// Only press and release carry an event time; the other builders use 0, and reset and adopt expect
// none because those calls return no action.
GestureStep press(double t, Action a)
{
    return {Event::press, t, a};
}
GestureStep release(double t, Action a)
{
    return {Event::release, t, a};
}
GestureStep interrupted(Action a)
{
    return {Event::interrupted, 0, a};
}
GestureStep forget(Action a)
{
    return {Event::forget, 0, a};
}
GestureStep resetting()
{
    return {Event::reset, 0, Action::none};
}
GestureStep adopting()
{
    return {Event::adopt, 0, Action::none};
}
GestureStep tapThreshold(double v)
{
    return {Event::setTapThreshold, v, Action::none};
}
GestureStep minHold(double v)
{
    return {Event::setMinHold, v, Action::none};
}

// Short names keep the table rows readable.
const Action none = Action::none;
const Action start = Action::start;
const Action stop = Action::stop;
const Action cancel = Action::cancel;
const Action stopIfSpoken = Action::stopIfSpoken;

// Every transition of every state in every style, then whole gestures with the
// thresholds on both sides. Each row starts in `from` and must end in `to`.
const std::vector<GestureCase> cases = {
    // Idle
    {"idle press starts", anyStyle, State::idle, {press(2.5, start)}, State::starting, 2.5},
    {"idle release", anyStyle, State::idle, {release(1, none)}, State::idle},
    {"idle interrupted", anyStyle, State::idle, {interrupted(none)}, State::idle},
    {"idle forget", anyStyle, State::idle, {forget(none)}, State::idle},

    // Starting (pressed at 0)
    {"starting repeated press keeps the first time", anyStyle, State::starting, {press(0.3, none)}, State::starting,
        p0},
    {"hybrid tap just under the threshold latches", hybrid, State::starting, {release(0.59, none)}, State::latched},
    {"hybrid tap a hair under the threshold", hybrid, State::starting, {release(0.5999999, none)}, State::latched},
    {"hybrid hold of exactly the threshold", hybrid, State::starting, {release(0.6, stopIfSpoken)}, State::idle},
    {"hybrid long hold", hybrid, State::starting, {release(30, stopIfSpoken)}, State::idle},
    {"hybrid release before the press is a tap", hybrid, State::starting, {release(-1, none)}, State::latched},
    {"hold just under the minimum cancels", hold, State::starting, {release(0.149, cancel)}, State::idle},
    {"hold of exactly the minimum stops", hold, State::starting, {release(0.15, stop)}, State::idle},
    {"hold past the minimum stops", hold, State::starting, {release(0.151, stop)}, State::idle},
    {"hold release before the press cancels", hold, State::starting, {release(-1, cancel)}, State::idle},
    {"toggle short release latches", toggle, State::starting, {release(0.01, none)}, State::latched},
    {"toggle long release latches", toggle, State::starting, {release(30, none)}, State::latched},
    {"starting interrupted cancels", anyStyle, State::starting, {interrupted(cancel)}, State::idle},
    {"hold starting forget stops", hold, State::starting, {forget(stop)}, State::idle},
    {"starting forget latches", hybridOrToggle, State::starting, {forget(none)}, State::latched},

    // Latched
    {"latched press stops", hybridOrToggle, State::latched, {press(4, stop)}, State::stopping, 4},
    {"hold latched press does not stop", hold, State::latched, {press(4, none)}, State::heldWhileLatched, 4},
    {"latched release", anyStyle, State::latched, {release(4, none)}, State::latched},
    {"latched interrupted", anyStyle, State::latched, {interrupted(none)}, State::latched},
    {"hold latched forget stops", hold, State::latched, {forget(stop)}, State::idle},
    {"latched forget", hybridOrToggle, State::latched, {forget(none)}, State::latched},

    // HeldWhileLatched (pressed at 0)
    {"held-while-latched press", anyStyle, State::heldWhileLatched, {press(1, none)}, State::heldWhileLatched, p0},
    {"held-while-latched release", anyStyle, State::heldWhileLatched, {release(1, none)}, State::latched},
    {"held-while-latched interrupted", anyStyle, State::heldWhileLatched, {interrupted(none)}, State::heldWhileLatched,
        p0},
    {"hold held-while-latched forget stops", hold, State::heldWhileLatched, {forget(stop)}, State::idle},
    {"held-while-latched forget after a style change", hybridOrToggle, State::heldWhileLatched, {forget(none)},
        State::heldWhileLatched, p0},

    // Stopping (pressed at 0)
    {"stopping press", anyStyle, State::stopping, {press(1, none)}, State::stopping, p0},
    {"stopping release", anyStyle, State::stopping, {release(0.01, none)}, State::idle},
    {"stopping interrupted", anyStyle, State::stopping, {interrupted(none)}, State::stopping, p0},
    {"stopping forget", anyStyle, State::stopping, {forget(none)}, State::idle},

    // reset and adoptRecording from every state
    {"reset idle", anyStyle, State::idle, {resetting()}, State::idle},
    {"reset starting", anyStyle, State::starting, {resetting()}, State::idle},
    {"reset latched", anyStyle, State::latched, {resetting()}, State::idle},
    {"reset held-while-latched", anyStyle, State::heldWhileLatched, {resetting()}, State::idle},
    {"reset stopping", anyStyle, State::stopping, {resetting()}, State::idle},
    {"adopt idle", anyStyle, State::idle, {adopting()}, State::latched},
    {"adopt starting", anyStyle, State::starting, {adopting()}, State::latched},
    {"adopt latched", anyStyle, State::latched, {adopting()}, State::latched},
    {"adopt held-while-latched", anyStyle, State::heldWhileLatched, {adopting()}, State::latched},
    {"adopt stopping", anyStyle, State::stopping, {adopting()}, State::latched},

    // Whole gestures
    {"hybrid tap, then press and release stop", hybrid, State::idle,
        {press(0, start), release(0.59, none), press(5, stop), release(5.2, none)}, State::idle},
    {"hybrid hold of the threshold", hybrid, State::idle, {press(0, start), release(0.6, stopIfSpoken)}, State::idle},
    {"hybrid key repeat while held", hybrid, State::idle,
        {press(10, start), press(10.3, none), press(10.5, none), release(10.7, stopIfSpoken)}, State::idle},
    {"hold push to talk", hold, State::idle,
        {press(0, start), release(0.149, cancel), press(1, start), release(1.5, stop)}, State::idle},
    {"hold exactly the minimum", hold, State::idle, {press(0, start), release(0.15, stop)}, State::idle},
    {"toggle alternates", toggle, State::idle,
        {press(0, start), release(0.1, none), press(3, stop), release(3.1, none), press(4, start)}, State::starting, 4},
    {"interrupted after starting, then the release", anyStyle, State::idle,
        {press(0, start), interrupted(cancel), release(0.3, none)}, State::idle},
    {"interrupted after the stopping press", hybridOrToggle, State::idle,
        {press(0, start), release(0.1, none), press(2, stop), interrupted(none), release(2.1, none)}, State::idle},
    {"stop if spoken adopted, next press stops", hybrid, State::idle,
        {press(0, start), release(1, stopIfSpoken), adopting(), press(2, stop), release(2.1, none)}, State::idle},
    {"hold cannot stop an adopted recording", hold, State::idle,
        {adopting(), press(1, none), release(2, none), press(3, none), release(4, none)}, State::latched},
    {"hold adopted recording left by forget", hold, State::idle, {adopting(), press(1, none), forget(stop)},
        State::idle},
    {"lost release in hybrid: forget, then the press stops", hybrid, State::idle,
        {press(0, start), forget(none), press(7, stop), release(7.1, none)}, State::idle},
    {"lost release after stopping: forget, then a new start", toggle, State::idle,
        {press(0, start), release(0.1, none), press(1, stop), forget(none), press(2, start)}, State::starting, 2},
    {"custom tap threshold", hybrid, State::idle,
        {tapThreshold(1.0), press(0, start), release(0.99, none), press(2, stop), release(2.1, none), press(3, start),
            release(4, stopIfSpoken)},
        State::idle},
    {"custom minimum hold", hold, State::idle,
        {minHold(0.5), press(0, start), release(0.49, cancel), press(1, start), release(1.5, stop)}, State::idle},
};

// Action names for failure messages; '?' covers a value outside the enum.
const char* name(Action a)
{
    switch (a) {
    case Action::none: return "none";
    case Action::start: return "start";
    case Action::stop: return "stop";
    case Action::cancel: return "cancel";
    case Action::stopIfSpoken: return "stopIfSpoken";
    }
    return "?";
}

} // namespace

TEST(HotkeyGesture, StartsIdleWithTheDefaultThresholds)
{
    HotkeyGesture g(Style::toggle);
    EXPECT_EQ(g.style, Style::toggle);
    // A hybrid release less than 0.6 s after the press latches, at or after it gives stopIfSpoken:
    // 0.59 and 0.5999999 latch, 0.6 does not; a release timed before its press counts as a tap.
    EXPECT_EQ(g.tapThreshold, 0.6);
    // A hold release under 0.15 s after the press cancels, at or above it stops: 0.149 cancels,
    // 0.15 stops, and a release before the press cancels.
    EXPECT_EQ(g.minHold, 0.15);
    EXPECT_FALSE(g.isRecording());
    // A fresh machine equals machineIn's idle machine, the base from which every other built state
    // starts.
    EXPECT_EQ(g, machineIn(State::idle, Style::toggle, 0));
}

TEST(HotkeyGesture, FollowsEveryTransitionByEventTimes)
{
    for (const GestureCase& c : cases) {
        for (Style style : c.styles) {
            SCOPED_TRACE(c.name + " / " + std::string(storedName(style)));
            // The start state's pending press, where it has one, is at p0, so row times read as
            // seconds after it.
            HotkeyGesture g = machineIn(c.from, style, p0);
            // Because end states are compared whole, a repeated press in starting must keep the
            // first time, 0, rather than move it to 0.3.
            HotkeyGesture expectedEnd = machineIn(c.to, style, c.pendingPressAt);
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                const GestureStep& s = c.steps[i];
                Action got = Action::none;
                switch (s.event) {
                // Press starts from idle and stops from latched except in hold; while a press is
                // pending it changes nothing, which ignores key repeat.
                case Event::press: got = g.press(s.time); break;
                // Release takes stopping to idle and heldWhileLatched back to latched with no
                // action; from starting its result depends on style and held time.
                case Event::release: got = g.release(s.time); break;
                // Another key only cancels a press in starting; a pending press in any other state
                // survives it.
                case Event::interrupted: got = g.interruptedByOtherKey(); break;
                // forgetPress drops a press whose release was lost: in hold it stops a recording
                // from any recording state, in other styles it latches a starting machine, and
                // from stopping it goes idle.
                case Event::forget: got = g.forgetPress(); break;
                // reset returns to idle from every state without an action.
                case Event::reset: g.reset(); break;
                case Event::adopt: g.adoptRecording(); break;
                // Thresholds go to both machines so the final equality compares only the rest of
                // the state.
                case Event::setTapThreshold:
                    g.tapThreshold = s.time;
                    expectedEnd.tapThreshold = s.time;
                    break;
                case Event::setMinHold:
                    g.minHold = s.time;
                    expectedEnd.minHold = s.time;
                    break;
                }
                // The step index and both action names show which event of a multi-step row went
                // wrong.
                EXPECT_EQ(got, s.action) << "step " << i << ": got " << name(got) << ", expected " << name(s.action);
            }
            EXPECT_EQ(g, expectedEnd);
            // Starting, latched and heldWhileLatched are recording; idle and stopping are not.
            EXPECT_EQ(g.isRecording(), c.to != State::idle && c.to != State::stopping);
        }
    }
}
