#pragma once

// A key monitor a test presses keys through; it lists what the capture did
// with it ("install", "beep", "remove").

#include <QObject>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/hotkey/HotkeyCapture.h"

namespace orvane::test {

// Stored key codes both the capture's and the field's tests press.
inline constexpr std::uint16_t keyA = 0;
inline constexpr std::uint16_t escape = 53;

class FakeKeyMonitor final : public settings::HotkeyCapture::KeyMonitor {
public:
    void install(std::function<void(const KeyEvent&)> handler) override
    {
        log.push_back("install");
        handler_ = std::move(handler);
    }
    void remove() override
    {
        log.push_back("remove");
        handler_ = {};
    }
    void beep() override { log.push_back("beep"); }
    QObject* activeWindow() override { return &window; }

    void press(const KeyEvent& event)
    {
        // A copy: the handler may end the capture, which removes it.
        if (auto handler = handler_)
            handler(event);
    }
    // A key going down with these flags held.
    void press(std::uint16_t code, std::uint64_t flags = 0)
    {
        press(KeyEvent{KeyEvent::Type::keyDown, code, flags, false, false, std::nullopt});
    }
    bool installed() const { return static_cast<bool>(handler_); }
    int beeps() const { return static_cast<int>(std::count(log.begin(), log.end(), "beep")); }

    QObject window;
    std::vector<std::string> log;

private:
    std::function<void(const KeyEvent&)> handler_;
};

} // namespace orvane::test
