#pragma once

// Catches the global hotkeys: matches every key event of the session against
// the dictation triggers (the main hotkey and the modes' own), the command
// hotkeys and Escape, drives the press/release gesture and hands the results
// to the dictation controller. Keys that belong to a hotkey are kept from the
// focused application; everything else passes. One instance per run, used
// on the main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/Scheduler.h"
#include "core/common/Uuid.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Hotkey.h"
#include "core/settings/HotkeyGesture.h"
#include "platform/HotkeyTap.h"

namespace orvane {

class HotkeyManager {
public:
    enum class Command { pasteLast, revertAI };

    struct DictationTrigger {
        HotkeySpec spec;
        std::optional<Uuid> modeID; // none for the main hotkey
        friend bool operator==(const DictationTrigger&, const DictationTrigger&) = default;
    };

    // Files one warning report (message, group); at most once per launch for
    // the groups used here.
    using Reporter = std::function<void(std::string_view message, std::string_view group)>;

    static constexpr std::uint16_t escapeKeyCode = 53;
    static constexpr double watchdogSeconds = 3.0;

    HotkeyManager(HotkeyTap& tap, Scheduler& mainQueue, Reporter reporter = {});
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    std::function<void(HotkeyGesture::Action, std::optional<Uuid>)> onDictation; // posted to the main queue
    std::function<void(Command)> onCommand;                                      // posted to the main queue
    std::function<bool()> onEscape; // called inside the tap; true: Escape was consumed
    std::function<void(bool)> onTapStateChange;
    bool isPaused = false; // while true every key passes and nothing is matched
    HotkeyGesture gesture{RecordingStyle::hybrid};

    bool isTapActive() const { return isTapActive_; }
    const std::vector<DictationTrigger>& triggers() const { return triggers_; }
    const std::vector<std::pair<HotkeySpec, Command>>& commands() const { return commands_; }
    const std::optional<DictationTrigger>& activeTrigger() const { return activeTrigger_; }
    const std::set<std::uint16_t>& swallowedKeyUps() const { return swallowedKeyUps_; }
    std::optional<std::uint16_t> heldComboKey() const { return heldComboKey_; }
    std::optional<std::uint16_t> heldModifierKey() const { return heldModifierKey_; }

    // Rebuilds the trigger and command tables from the settings; the held
    // keys, the active trigger and the gesture's state stay.
    void configure(const AppSettings& settings);
    // Installs the tap (once) and starts the watchdog; false when the tap cannot be created.
    bool start();
    // Back to idle after a dictation ended or could not start.
    void resetGesture();

    // The tap's handler: true to swallow the event. Hold times are measured
    // between the events' own times, else between the moments they are handled.
    bool handle(const KeyEvent& event);

private:
    bool handleKeyDown(std::uint16_t keyCode, std::uint64_t flags, bool isRepeat, double now);
    bool handleKeyUp(std::uint16_t keyCode, double now);
    bool handleFlagsChanged(std::uint16_t keyCode, std::uint64_t flags, double now);
    void deliver(HotkeyGesture::Action action, const DictationTrigger& trigger);
    void setTapActive(bool active);
    void startWatchdog();
    void watchdogTick();
    void reenableAfterDisable(HotkeyTap::Disabled why);
    void forgetLostKeyUps();
    std::vector<KeyCombo> combos() const;

    HotkeyTap& tap_;
    Scheduler& mainQueue_;
    Reporter reporter_;
    bool isTapActive_ = false;
    std::vector<DictationTrigger> triggers_;
    std::vector<std::pair<HotkeySpec, Command>> commands_;
    std::optional<DictationTrigger> activeTrigger_;
    std::optional<std::uint16_t> heldComboKey_;
    std::optional<DictationTrigger> heldComboTrigger_;
    std::optional<std::uint16_t> heldModifierKey_;
    std::set<std::uint16_t> swallowedKeyUps_;
    std::optional<Scheduler::TimerId> watchdog_;
};

} // namespace orvane
