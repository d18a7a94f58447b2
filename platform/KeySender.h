#pragma once

// Posts synthetic key presses into the focused application. Every key posted
// here is recognised by this application's hotkey tap as its own
// (KeyEvent::isOwn) and never taken for a hotkey.

#include <cstdint>

namespace orvane {

class KeySender {
public:
    virtual ~KeySender() = default;
    // Whether keys can be posted at all in this session.
    virtual bool canPost() const = 0;
    // One press (down, then up) of a key in the stored numbering, with the
    // family modifier bits of HotkeyModifiers held around it. False when
    // nothing could be posted.
    virtual bool post(std::uint16_t keyCode, std::uint64_t modifiers) = 0;
};

} // namespace orvane
