/*
 * Drives a test hotkey tap: create() stores the handler and disabled callback once, and keyDown,
 * keyUp and flagsChanged build a KeyEvent and pass it through send(). send() delivers an event
 * only while the tap exists, is enabled and has a handler. disable() clears enabled and reports
 * the reason, so later sends return false until enable() is called.
 */
#include "platform/fake/FakeHotkeyTap.h"

namespace orvane {

bool FakeHotkeyTap::create(Handler handler, DisabledHandler onDisabled)
{
    // A second create() keeps the first handlers and reports success without replacing them.
    if (exists_)
        return true;
    if (!creatable)
        return false;
    exists_ = true;
    enabled = true;
    handler_ = std::move(handler);
    onDisabled_ = std::move(onDisabled);
    return true;
}

void FakeHotkeyTap::enable()
{
    // Counted on every call, even when the tap is already enabled.
    ++enableCalls;
    enabled = true;
}

bool FakeHotkeyTap::send(const KeyEvent& event)
{
    if (!exists_ || !enabled || !handler_)
        return false;
    return handler_(event);
}

bool FakeHotkeyTap::keyDown(std::uint16_t keyCode, std::uint64_t flags, bool isRepeat)
{
    return send({KeyEvent::Type::keyDown, keyCode, flags, isRepeat, false, std::nullopt});
}

bool FakeHotkeyTap::keyUp(std::uint16_t keyCode, std::uint64_t flags)
{
    return send({KeyEvent::Type::keyUp, keyCode, flags, false, false, std::nullopt});
}

bool FakeHotkeyTap::flagsChanged(std::uint16_t keyCode, std::uint64_t flags)
{
    return send({KeyEvent::Type::flagsChanged, keyCode, flags, false, false, std::nullopt});
}

void FakeHotkeyTap::disable(Disabled why)
{
    // Enabled is cleared before the callback runs, so a callback that calls send() finds the tap
    // already off.
    enabled = false;
    if (onDisabled_)
        onDisabled_(why);
}

} // namespace orvane
