#include "app/settings/hotkey/HotkeyCaptureMachine.h"

#include "core/settings/KeyNames.h"

namespace orvane::settings {

namespace {

using Outcome = HotkeyCaptureMachine::Outcome;

bool holdsModifier(std::uint64_t flags)
{
    return !HotkeyModifiers::fromEventFlags(flags).isEmpty() || (flags & HotkeyCaptureMachine::fnFlag) != 0;
}

} // namespace

void HotkeyCaptureMachine::reset()
{
    lastModifierKey_.reset();
    otherKeyPressed_ = false;
}

Outcome HotkeyCaptureMachine::handle(const KeyEvent& event)
{
    switch (event.type) {
    case KeyEvent::Type::flagsChanged:
        return flagsChanged(event);
    case KeyEvent::Type::keyDown:
        return keyDown(event);
    case KeyEvent::Type::keyUp:
        break;
    }
    return {};
}

Outcome HotkeyCaptureMachine::flagsChanged(const KeyEvent& event)
{
    if (holdsModifier(event.flags)) {
        if (modifierKeyFrom(event.keyCode))
            lastModifierKey_ = event.keyCode;
        return {};
    }
    // Every modifier is up: the hold ends here.
    const auto key = lastModifierKey_;
    const bool pressedOther = otherKeyPressed_;
    reset();
    if (!key || pressedOther)
        return {};
    return {Outcome::Kind::recorded, HotkeySpec(*modifierKeyFrom(*key))};
}

Outcome HotkeyCaptureMachine::keyDown(const KeyEvent& event)
{
    otherKeyPressed_ = true;
    const HotkeyModifiers mods = HotkeyModifiers::fromEventFlags(event.flags);
    if (event.keyCode == KeyNames::escape && mods.isEmpty())
        return {Outcome::Kind::cancelled, std::nullopt};
    const bool strongModifier = !(mods & (HotkeyModifiers::control | HotkeyModifiers::option | HotkeyModifiers::command))
                                     .isEmpty();
    if (strongModifier || KeyNames::isFunctionKey(event.keyCode))
        return {Outcome::Kind::recorded, HotkeySpec(event.keyCode, mods)};
    // Refused. While a modifier is held the refused key still marks the hold,
    // so that releasing the modifier records nothing; with none held there is
    // no hold to mark.
    otherKeyPressed_ = holdsModifier(event.flags);
    return {Outcome::Kind::refused, std::nullopt};
}

} // namespace orvane::settings
