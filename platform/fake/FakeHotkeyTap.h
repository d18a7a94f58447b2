#pragma once

// A hotkey tap for tests: press keys into it and see whether the handler
// swallowed them.

#include <vector>

#include "platform/HotkeyTap.h"

namespace orvane {

class FakeHotkeyTap final : public HotkeyTap {
public:
    bool trusted = true;
    bool creatable = true; // create() fails while false
    bool enabled = true;
    int enableCalls = 0;
    std::vector<KeyCombo> combos;

    bool isTrusted() const override { return trusted; }
    bool create(Handler handler, DisabledHandler onDisabled) override;
    bool exists() const override { return exists_; }
    bool isEnabled() const override { return enabled; }
    void enable() override;
    void setCombos(std::vector<KeyCombo> list) override { combos = std::move(list); }

    // Feeds one event to the handler; true when it was swallowed. Nothing
    // reaches the handler before create() succeeded.
    bool send(const KeyEvent& event);
    bool keyDown(std::uint16_t keyCode, std::uint64_t flags = 0, bool isRepeat = false);
    bool keyUp(std::uint16_t keyCode, std::uint64_t flags = 0);
    bool flagsChanged(std::uint16_t keyCode, std::uint64_t flags);
    // The system switched the tap off.
    void disable(Disabled why);

private:
    bool exists_ = false;
    Handler handler_;
    DisabledHandler onDisabled_;
};

} // namespace orvane
