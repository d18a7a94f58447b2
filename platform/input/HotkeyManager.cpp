/*
 * Catches the session's hotkeys. configure fills the trigger and command tables and hands their
 * key combos to the tap, and start creates the tap, whose handler routes each event to the
 * key-down, key-up or modifier path. Those paths feed the gesture, which turns presses and
 * releases into actions, and deliver posts each action with its mode to onDictation on the main
 * queue. A swallowed key-down leaves its key code in swallowedKeyUps_, so the matching release is
 * kept from the application too. A repeating watchdog timer re-enables a tap that the system
 * switched off, or creates the tap once trust is granted.
 */
#include "platform/input/HotkeyManager.h"

#include <algorithm>

#include "core/common/CoreLog.h"
#include "core/queries/SettingsQueries.h"

namespace orvane {

using Action = HotkeyGesture::Action;

namespace {

// The modifier family that may be down together with a lone modifier key.
HotkeyModifiers familyOf(ModifierKey key)
{
    // Left and right Option share the option family; the function key allows no family at all, and
    // handleFlagsChanged checks it separately with isEmpty.
    switch (key) {
    case ModifierKey::rightOption:
    case ModifierKey::leftOption: return HotkeyModifiers::option;
    case ModifierKey::rightCommand: return HotkeyModifiers::command;
    case ModifierKey::rightControl: return HotkeyModifiers::control;
    case ModifierKey::rightShift: return HotkeyModifiers::shift;
    case ModifierKey::function: return HotkeyModifiers{};
    }
    return HotkeyModifiers{};
}

bool matchesCombo(const HotkeySpec& spec, std::uint16_t keyCode, HotkeyModifiers modifiers)
{
    // Only key-plus-modifier hotkeys match here, and the modifiers must be equal: a hotkey with
    // Command does not fire for Command+Shift.
    return !spec.modifierKey && spec.keyCode == keyCode && spec.modifiers == modifiers;
}

} // namespace

HotkeyManager::HotkeyManager(HotkeyTap& tap, Scheduler& mainQueue, Reporter reporter)
    : tap_(tap)
    , mainQueue_(mainQueue)
    , reporter_(std::move(reporter))
{
}

HotkeyManager::~HotkeyManager()
{
    // The watchdog closure captures this, so its timer is cancelled before the manager goes away.
    if (watchdog_)
        mainQueue_.cancel(*watchdog_);
}

void HotkeyManager::configure(const AppSettings& settings)
{
    // The main hotkey goes first, so it wins the linear search in handleKeyDown when a mode uses
    // the same combo.
    gesture.style = settings.hotkeys.style;
    triggers_.clear();
    triggers_.push_back({settings.hotkeys.main, std::nullopt});
    for (const ModeHotkey& mode : SettingsQueries::modeHotkeys(settings))
        triggers_.push_back({mode.hotkey, mode.modeID});
    commands_.clear();
    if (settings.hotkeys.pasteLast)
        commands_.emplace_back(*settings.hotkeys.pasteLast, Command::pasteLast);
    if (settings.hotkeys.revert)
        commands_.emplace_back(*settings.hotkeys.revert, Command::revertAI);
    // Before start there is no tap, and start sends the combos itself.
    if (tap_.exists())
        tap_.setCombos(combos());
}

std::vector<KeyCombo> HotkeyManager::combos() const
{
    std::vector<KeyCombo> out;
    auto add = [&out](const HotkeySpec& spec) {
        // Lone modifier keys arrive as flag changes rather than key-downs, so they are left out of
        // the combo list; a combo shared by several hotkeys is added once.
        if (spec.modifierKey || !spec.keyCode)
            return;
        const KeyCombo combo{*spec.keyCode, spec.modifiers.rawValue, false};
        if (std::find(out.begin(), out.end(), combo) == out.end())
            out.push_back(combo);
    };
    for (const DictationTrigger& trigger : triggers_)
        add(trigger.spec);
    for (const auto& [spec, command] : commands_)
        add(spec);
    // Escape is always appended last, with no modifiers and its third field true, unlike the
    // hotkey combos.
    out.push_back(KeyCombo{escapeKeyCode, 0, true});
    return out;
}

bool HotkeyManager::start()
{
    // A second start changes nothing and reports success.
    if (tap_.exists())
        return true;
    tap_.setCombos(combos());
    const bool created = tap_.create([this](const KeyEvent& event) { return handle(event); },
        [this](HotkeyTap::Disabled why) { reenableAfterDisable(why); });
    if (!created) {
        if (tap_.isTrusted())
            CoreLog::error("Не удалось создать перехват клавиатуры, хотя Универсальный доступ выдан");
        else
            CoreLog::warn("Не удалось создать перехват клавиатуры — нет разрешения Универсальный доступ");
        setTapActive(false);
        // The watchdog runs even after a failure, so the tap is created on a later tick once trust
        // is granted.
        startWatchdog();
        return false;
    }
    setTapActive(true);
    CoreLog::info("Перехват клавиатуры запущен");
    startWatchdog();
    return true;
}

void HotkeyManager::resetGesture()
{
    gesture.reset();
    activeTrigger_.reset();
    heldComboTrigger_.reset();
}

bool HotkeyManager::handle(const KeyEvent& event)
{
    // Events this app posted itself pass untouched, as does every event while the manager is
    // paused.
    if (event.isOwn)
        return false;
    if (isPaused)
        return false;
    // The event's own time when the tap gives one: a release read late on a
    // busy main thread still measures the hold the user made.
    const double now = event.time.value_or(mainQueue_.clock().uptime());
    switch (event.type) {
    case KeyEvent::Type::keyDown: return handleKeyDown(event.keyCode, event.flags, event.isRepeat, now);
    case KeyEvent::Type::keyUp: return handleKeyUp(event.keyCode, now);
    case KeyEvent::Type::flagsChanged: return handleFlagsChanged(event.keyCode, event.flags, now);
    }
    return false;
}

bool HotkeyManager::handleKeyDown(std::uint16_t keyCode, std::uint64_t flags, bool isRepeat, double now)
{
    // Escape is swallowed only when onEscape consumes it; the gesture and the held modifier are
    // then dropped, and its key-up is swallowed as well.
    if (keyCode == escapeKeyCode && onEscape && onEscape()) {
        gesture.reset();
        activeTrigger_.reset();
        heldModifierKey_.reset();
        swallowedKeyUps_.insert(escapeKeyCode);
        return true;
    }

    // Any key-down while a lone-modifier trigger is held interrupts the gesture; only a cancel is
    // delivered, and the key itself passes to the application.
    if (heldModifierKey_ && activeTrigger_ && activeTrigger_->spec.modifierKey) {
        const Action action = gesture.interruptedByOtherKey();
        if (action == Action::cancel)
            deliver(action, *activeTrigger_);
        heldModifierKey_.reset();
        return false;
    }

    const HotkeyModifiers modifiers = HotkeyModifiers::fromEventFlags(flags);
    for (const DictationTrigger& trigger : triggers_) {
        if (!matchesCombo(trigger.spec, keyCode, modifiers))
            continue;
        // Auto-repeats are swallowed too, but they do not press the gesture again.
        swallowedKeyUps_.insert(keyCode);
        if (!isRepeat) {
            const DictationTrigger pressed = trigger; // the table may change while the result is emitted
            heldComboKey_ = keyCode;
            heldComboTrigger_ = pressed;
            activeTrigger_ = pressed;
            deliver(gesture.press(now), pressed);
        }
        return true;
    }

    for (const auto& [spec, command] : commands_) {
        if (!matchesCombo(spec, keyCode, modifiers))
            continue;
        swallowedKeyUps_.insert(keyCode);
        if (!isRepeat) {
            // The command runs later from the main queue with a copy of the callback, not inside
            // the tap handler.
            auto callback = onCommand;
            const Command which = command;
            if (callback)
                mainQueue_.post([callback, which] { callback(which); });
        }
        return true;
    }
    return false;
}

bool HotkeyManager::handleKeyUp(std::uint16_t keyCode, double now)
{
    // Releasing the held combo key releases the gesture with the trigger that was pressed, even
    // when configure has rebuilt the tables since then.
    if (heldComboKey_ == keyCode) {
        heldComboKey_.reset();
        std::optional<DictationTrigger> trigger = std::move(heldComboTrigger_);
        heldComboTrigger_.reset();
        const Action action = gesture.release(now);
        if (trigger)
            deliver(action, *trigger);
    }
    // A key-up is swallowed only when its key-down was, and erasing it keeps the set from growing.
    return swallowedKeyUps_.erase(keyCode) > 0;
}

// Modifier flag changes always pass to the application; only the gesture state changes here.
bool HotkeyManager::handleFlagsChanged(std::uint16_t keyCode, std::uint64_t flags, double now)
{
    const std::optional<ModifierKey> key = modifierKeyFrom(keyCode);
    if (!key)
        return false;
    // Only the first trigger bound to this modifier key is used.
    auto found = std::find_if(
        triggers_.begin(), triggers_.end(), [&](const DictationTrigger& t) { return t.spec.modifierKey == *key; });
    if (found == triggers_.end())
        return false;
    const DictationTrigger matched = *found;
    // The device flag of this key tells its press from its release, because a flag change arrives
    // for both.
    const bool isDown = (flags & deviceFlag(*key)) != 0;

    // A press arrives while the same key counts as held, so its release was missed and the old
    // press is forgotten. When that yields an action, the action is delivered and this press does
    // not start a new one.
    if (isDown && heldModifierKey_ == keyCode) {
        CoreLog::warn("Горячая клавиша: не пришло отпускание прошлого нажатия — считаю это нажатие новым");
        heldModifierKey_.reset();
        const Action action = gesture.forgetPress();
        if (action != Action::none) {
            deliver(action, activeTrigger_ ? *activeTrigger_ : matched);
            return false;
        }
    }

    if (isDown && !heldModifierKey_) {
        const HotkeyModifiers modifiers = HotkeyModifiers::fromEventFlags(flags);
        // Example: right Option with only Option flags down is allowed, right Option with Command
        // down is not, and the function key needs no modifiers at all.
        const bool allowed = *key == ModifierKey::function ? modifiers.isEmpty() : modifiers.isSubset(familyOf(*key));
        if (!allowed)
            return false;
        heldModifierKey_ = keyCode;
        if (gesture.isRecording() && activeTrigger_ && activeTrigger_->modeID != matched.modeID)
            return false; // another mode's hotkey cannot stop a recording that a different trigger drives
        activeTrigger_ = matched;
        deliver(gesture.press(now), matched);
        return false;
    }

    if (!isDown && heldModifierKey_ == keyCode) {
        heldModifierKey_.reset();
        deliver(gesture.release(now), matched);
    }
    return false;
}

void HotkeyManager::deliver(Action action, const DictationTrigger& trigger)
{
    if (action == Action::none)
        return;
    auto callback = onDictation;
    const std::optional<Uuid> modeID = trigger.modeID;
    if (callback)
        mainQueue_.post([callback, action, modeID] { callback(action, modeID); });
    // A stop or a cancel ends the trigger's turn, so the next press may come from any trigger.
    if (action == Action::stop || action == Action::cancel)
        activeTrigger_.reset();
}

void HotkeyManager::setTapActive(bool active)
{
    // onTapStateChange is called only on a real change of state.
    if (isTapActive_ == active)
        return;
    isTapActive_ = active;
    if (onTapStateChange)
        onTapStateChange(active);
}

void HotkeyManager::startWatchdog()
{
    if (watchdog_)
        mainQueue_.cancel(*watchdog_);
    watchdog_ = mainQueue_.after(watchdogSeconds, [this] { watchdogTick(); });
}

void HotkeyManager::watchdogTick()
{
    // The next tick is scheduled first, so the chain goes on whatever this tick does.
    watchdog_ = mainQueue_.after(watchdogSeconds, [this] { watchdogTick(); });
    if (tap_.exists()) {
        if (!tap_.isEnabled()) {
            CoreLog::warn("Перехват клавиатуры был отключён системой — включаю снова");
            tap_.enable();
            forgetLostKeyUps();
        }
    } else if (tap_.isTrusted()) {
        start();
    }
}

void HotkeyManager::reenableAfterDisable(HotkeyTap::Disabled why)
{
    const bool timeout = why == HotkeyTap::Disabled::byTimeout;
    CoreLog::warn(std::string("Перехват клавиатуры отключён системой (")
        + (timeout ? "Orvane не ответил вовремя" : "ввод пользователя") + ") — включаю снова");
    // Only a timeout is reported, and only when a reporter was given.
    if (timeout && reporter_)
        reporter_("Перехват клавиатуры отключён системой: Orvane не ответил вовремя", "hotkey-tap-timeout");
    if (tap_.exists()) {
        tap_.enable();
        forgetLostKeyUps();
    }
}

// While the tap was off, the key-ups of swallowed key-downs may have gone by
// unseen; waiting for them would swallow a later, unrelated key-up.
void HotkeyManager::forgetLostKeyUps()
{
    swallowedKeyUps_.clear();
    // The held combo is dropped too, so a later release of that key finds no held combo.
    heldComboKey_.reset();
    heldComboTrigger_.reset();
}

} // namespace orvane
