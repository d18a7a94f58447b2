#pragma once

// The rules by which a hotkey is recorded from the keys the user presses:
// a combination with Control, Option or Command (Shift kept when held) or a
// function key is taken on its key-down; a modifier key usable on its own
// (right Option, right Command, …, fn) is taken when it is released with no
// other key pressed during the hold; Escape alone cancels; any other key is
// refused with a beep and the capture goes on. A refused key still counts as
// a key pressed during the hold, so releasing the modifier afterwards records
// nothing. No Qt, no platform: fed abstract key events.

#include <cstdint>
#include <optional>

#include "core/settings/Hotkey.h"
#include "platform/HotkeyTap.h"

namespace orvane::settings {

class HotkeyCaptureMachine {
public:
    // The fn bit of the event flags.
    static constexpr std::uint64_t fnFlag = 0x800000;

    struct Outcome {
        enum class Kind { goesOn, refused, recorded, cancelled };
        Kind kind = Kind::goesOn;
        std::optional<HotkeySpec> spec; // when recorded
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // Starts a new capture: nothing held, nothing pressed.
    void reset();
    // One key event; key-up events of ordinary keys change nothing.
    Outcome handle(const KeyEvent& event);

    std::optional<std::uint16_t> lastModifierKey() const { return lastModifierKey_; }
    bool otherKeyPressed() const { return otherKeyPressed_; }

private:
    Outcome flagsChanged(const KeyEvent& event);
    Outcome keyDown(const KeyEvent& event);

    std::optional<std::uint16_t> lastModifierKey_;
    bool otherKeyPressed_ = false;
};

} // namespace orvane::settings
