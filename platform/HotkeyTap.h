#pragma once

// The desktop-wide keyboard tap behind the global hotkeys. It reports every
// key press and release of the session, in the stored key numbering (see
// core/settings/KeyNames.h) with the stored event-flag bits, and lets the
// handler keep a registered combination from the focused application.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// Side-specific bits of the modifier keys in KeyEvent::flags, beside the four
// family bits of HotkeyModifiers (Shift 0x20000, Control 0x40000, Option
// 0x80000, Command 0x100000).
namespace DeviceFlags {
inline constexpr std::uint64_t leftControl = 0x1;
inline constexpr std::uint64_t leftShift = 0x2;
inline constexpr std::uint64_t rightShift = 0x4;
inline constexpr std::uint64_t leftCommand = 0x8;
inline constexpr std::uint64_t rightCommand = 0x10;
inline constexpr std::uint64_t leftOption = 0x20;
inline constexpr std::uint64_t rightOption = 0x40;
inline constexpr std::uint64_t rightControl = 0x2000;
inline constexpr std::uint64_t capsLock = 0x10000;
} // namespace DeviceFlags

struct KeyEvent {
    // A modifier key going down or up is a flagsChanged event, never keyDown/keyUp.
    enum class Type { keyDown, keyUp, flagsChanged };

    Type type = Type::keyDown;
    std::uint16_t keyCode = 0; // stored numbering
    std::uint64_t flags = 0;   // family and device bits after the event
    bool isRepeat = false;     // a key-down sent again while the key stays down
    bool isOwn = false;        // posted by this application's key sender
    // When the event happened, in seconds on the event source's own monotonic
    // clock (the X server's); none when the source gives no time.
    std::optional<double> time;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A combination the handler may swallow: the key with exactly these family
// modifiers (lock keys ignored); `anyModifiers` takes the key with any.
struct KeyCombo {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    bool anyModifiers = false;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

class HotkeyTap {
public:
    enum class Disabled { byTimeout, byUserInput };

    // Returns true to swallow the event. Only a key-down or key-up of a
    // registered combination can be swallowed; for every other event the
    // answer is ignored and the event reaches the application anyway.
    using Handler = std::function<bool(const KeyEvent&)>;
    using DisabledHandler = std::function<void(Disabled)>;

    virtual ~HotkeyTap() = default;

    // Whether the session lets this process watch the keyboard at all.
    virtual bool isTrusted() const = 0;
    // Installs the tap; false when it cannot be created. Called once it succeeded, does nothing.
    virtual bool create(Handler handler, DisabledHandler onDisabled) = 0;
    virtual bool exists() const = 0;
    // False after the tap was lost (the connection broke, a grab was taken away).
    virtual bool isEnabled() const = 0;
    // Brings a lost tap back: reconnects and registers the combinations again.
    virtual void enable() = 0;
    // The combinations the handler may swallow, replacing the earlier list.
    virtual void setCombos(std::vector<KeyCombo> combos) = 0;
};

} // namespace orvane
