#pragma once

// A desktop of fakes: one application (pid 42) with one window and a text
// field that has the focus, a clipboard holding the user's own copy, and a
// key sender whose Ctrl+V makes the application paste.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/common/Scheduler.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/KeyboardHold.h"
#include "platform/input/FocusContext.h"

namespace orvane::testing {

// Modifier flags as the tap and the key sender carry them.
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture()
    {
        CoreLog::setSink([this](CoreLog::Level, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { CoreLog::setSink({}); }
    bool has(std::string_view text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::size_t count(std::string_view text) const
    {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
    }
};

// Our hotkey grab as the tap reports it: held until the test lets go.
class FakeKeyboardHold final : public KeyboardHold {
public:
    bool held() const override { return down; }
    void whenFree(std::function<void()> then) override
    {
        if (down)
            waiting.push_back(std::move(then));
        else
            then();
    }
    void letGo()
    {
        down = false;
        for (auto& then : std::exchange(waiting, {}))
            then();
    }
    bool down = true;
    std::vector<std::function<void()>> waiting;
};

struct FakeDesktop {
    FakeDesktop()
    {
        apps.app = ActiveApplication{42, "org.example.Editor", "Editor", "Editor"};
        app->window = window;
        app->focus = field;
        window->roleName = "frame";
        accessibility.apps[42] = app;
        clipboard.contents = {{{"text/html", "<b>mine</b>"}, {"text/plain", "mine"}}};
        userClipboard = clipboard.contents;
        keys.onPost = [this](const FakeKeySender::Sent& key) {
            if (key.keyCode == 9 && pasteOnKey)
                if (std::optional<std::string> text = clipboard.fetch(); text && app->focus) {
                    // A paste arrives even where the accessibility interface refuses to insert.
                    const bool refuses = std::exchange(app->focus->refusesInsert, false);
                    app->focus->insertAtCaret(*text);
                    app->focus->refusesInsert = refuses;
                }
        };
    }

    FocusContext capture() { return reader.capture(false, true); }

    ManualScheduler queue;
    FakeActiveApplication apps;
    FakeAccessibility accessibility;
    FakeClipboard clipboard;
    FakeKeySender keys;
    FocusReader reader{apps, accessibility};
    std::shared_ptr<FakeElement> app = FakeElement::make();
    std::shared_ptr<FakeElement> window = FakeElement::make();
    std::shared_ptr<FakeElement> field = FakeElement::field("text", "Привет ");
    Clipboard::Snapshot userClipboard;
    bool pasteOnKey = true;
};

} // namespace orvane::testing
