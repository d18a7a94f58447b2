#pragma once

// How a global hotkey is described and stored. Key codes and modifier bits are
// stored in their own fixed numbering (the keyboard layer maps the keys of the
// running system to and from it):
// - ModifierKey: a modifier key used on its own, such as the right Option key;
// - HotkeyModifiers: a set of the four modifier flags;
// - HotkeySpec: one hotkey, either a lone modifier key or a key code with flags;
// - HotkeyConflict: why a chosen hotkey clashes with the system or with typing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/common/Json.h"
#include "core/settings/StoredEnums.h"

namespace orvane {

enum class ModifierKey { rightOption, leftOption, rightCommand, rightControl, rightShift, function };

template <>
struct CaseNames<ModifierKey> {
    static constexpr std::array<std::pair<ModifierKey, std::string_view>, 6> table{{
        {ModifierKey::rightOption, "rightOption"},
        {ModifierKey::leftOption, "leftOption"},
        {ModifierKey::rightCommand, "rightCommand"},
        {ModifierKey::rightControl, "rightControl"},
        {ModifierKey::rightShift, "rightShift"},
        {ModifierKey::function, "function"},
    }};
};

// The key code of the modifier key itself.
std::uint16_t keyCode(ModifierKey key);
// The side-specific bit of the key in the event flags (the fn bit for `function`).
std::uint64_t deviceFlag(ModifierKey key);
// The modifier key with this key code; absent for every other key, the left
// Command, left Shift, Caps Lock and left Control keys included.
std::optional<ModifierKey> modifierKeyFrom(std::uint16_t keyCode);

// A set of the Shift, Control, Option and Command flags, with the bit values of
// the event flags. Bits outside the four are kept as read.
struct HotkeyModifiers {
    std::uint64_t rawValue = 0;

    constexpr HotkeyModifiers() = default;
    constexpr explicit HotkeyModifiers(std::uint64_t raw)
        : rawValue(raw)
    {
    }

    static const HotkeyModifiers shift;
    static const HotkeyModifiers control;
    static const HotkeyModifiers option;
    static const HotkeyModifiers command;
    static const HotkeyModifiers all;

    // The four modifier flags of an event's flags; every other bit dropped.
    static constexpr HotkeyModifiers fromEventFlags(std::uint64_t flags);

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(HotkeyModifiers m) const { return (rawValue & m.rawValue) == m.rawValue; }
    constexpr bool isSubset(HotkeyModifiers of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(HotkeyModifiers of) const { return of.isSubset(*this); }
    constexpr bool isDisjoint(HotkeyModifiers with) const { return (rawValue & with.rawValue) == 0; }
    constexpr void insert(HotkeyModifiers m) { rawValue |= m.rawValue; }
    constexpr void remove(HotkeyModifiers m) { rawValue &= ~m.rawValue; }

    friend constexpr HotkeyModifiers operator|(HotkeyModifiers a, HotkeyModifiers b)
    {
        return HotkeyModifiers(a.rawValue | b.rawValue);
    }
    friend constexpr HotkeyModifiers operator&(HotkeyModifiers a, HotkeyModifiers b)
    {
        return HotkeyModifiers(a.rawValue & b.rawValue);
    }
    friend constexpr HotkeyModifiers operator^(HotkeyModifiers a, HotkeyModifiers b)
    {
        return HotkeyModifiers(a.rawValue ^ b.rawValue);
    }
    // Subtraction: the flags of `a` that are not in `b`.
    friend constexpr HotkeyModifiers operator-(HotkeyModifiers a, HotkeyModifiers b)
    {
        return HotkeyModifiers(a.rawValue & ~b.rawValue);
    }
    friend constexpr bool operator==(HotkeyModifiers, HotkeyModifiers) = default;

    // The flags held as Linux names them, each followed by "+", in the order
    // Ctrl, Alt, Shift, Super ("Ctrl+Shift+"); empty for none. Control is
    // Ctrl, Option is Alt and Command is Super.
    std::string prefix() const;

    // The raw value as a bare number; any unsigned 64-bit number reads unchanged.
    json::Value toJson() const;
    static HotkeyModifiers fromJson(const json::Value& value);
};

inline constexpr HotkeyModifiers HotkeyModifiers::shift{0x20000};
inline constexpr HotkeyModifiers HotkeyModifiers::control{0x40000};
inline constexpr HotkeyModifiers HotkeyModifiers::option{0x80000};
inline constexpr HotkeyModifiers HotkeyModifiers::command{0x100000};
inline constexpr HotkeyModifiers HotkeyModifiers::all{0x1E0000};

constexpr HotkeyModifiers HotkeyModifiers::fromEventFlags(std::uint64_t flags)
{
    return HotkeyModifiers(flags & all.rawValue);
}

// The desktop's own shortcuts a hotkey would fight with (Option is Alt and
// Command is Super here).
enum class HotkeyConflict {
    fnKey,             // Fn never reaches applications under X11
    overview,          // Super alone opens the overview (GNOME) or the application menu (KDE)
    windowMenu,        // Alt+Space opens the window menu (GNOME, KDE, Xfce)
    inputSourceSwitch, // Super+Space switches the input source (GNOME)
    inputMethodToggle, // Ctrl+Space switches the input method on and off (IBus, Fcitx)
    windowSwitch,      // Alt+Tab switches windows
    terminal,          // Ctrl+Alt+T opens a terminal
    plainKey,          // a key without Ctrl, Alt or Super gets in the way of typing
};

// One hotkey: a lone modifier key, or a key code with the flags held with it.
struct HotkeySpec {
    std::optional<ModifierKey> modifierKey;
    std::optional<std::uint16_t> keyCode;
    HotkeyModifiers modifiers; // empty for a lone modifier key

    constexpr HotkeySpec() = default; // neither a modifier key nor a key code
    constexpr explicit HotkeySpec(ModifierKey key)
        : modifierKey(key)
    {
    }
    constexpr HotkeySpec(std::uint16_t code, HotkeyModifiers mods)
        : keyCode(code)
        , modifiers(mods)
    {
    }

    static const HotkeySpec rightOption; // the lone right Option key
    static const HotkeySpec optionSpace; // Option-Space
    static const HotkeySpec f6;          // F6 alone

    constexpr bool isModifierOnly() const { return modifierKey.has_value(); }
    std::optional<HotkeyConflict> conflict() const;
    // A key code held with nothing but Shift, other than a function key: pressing
    // it would also type.
    bool blocksTyping() const;

    // {"modifierKey": name, "keyCode": n, "modifiers": n}; the first two only
    // when present, "modifiers" always and required when reading.
    json::Value toJson() const;
    static HotkeySpec fromJson(const json::Value& value);

    friend constexpr bool operator==(const HotkeySpec&, const HotkeySpec&) = default;
};

inline constexpr HotkeySpec HotkeySpec::rightOption{ModifierKey::rightOption};
inline constexpr HotkeySpec HotkeySpec::optionSpace{49, HotkeyModifiers::option};
inline constexpr HotkeySpec HotkeySpec::f6{97, HotkeyModifiers{}};

} // namespace orvane

template <>
struct std::hash<orvane::HotkeyModifiers> {
    std::size_t operator()(orvane::HotkeyModifiers m) const noexcept { return std::hash<std::uint64_t>{}(m.rawValue); }
};

template <>
struct std::hash<orvane::HotkeySpec> {
    std::size_t operator()(const orvane::HotkeySpec& spec) const noexcept;
};
