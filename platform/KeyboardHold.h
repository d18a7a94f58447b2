#pragma once

// Whether our own hotkey grab holds the keyboard: a hotkey press we kept is
// not yet released. Meanwhile the X server sends every key to us, and
// toolkits take the focus from their windows (GTK at once, Qt after a
// moment), so a focus read then finds no focused element.

#include <functional>

namespace orvane {

class KeyboardHold {
public:
    virtual ~KeyboardHold() = default;
    virtual bool held() const = 0;
    // Runs `then` once the keyboard is free again: at once when it is, else
    // when the kept key is released or the connection is lost.
    virtual void whenFree(std::function<void()> then) = 0;
};

} // namespace orvane
