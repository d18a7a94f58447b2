/*
 * Maps each lone modifier key to its key code and device flag through one fixed table, formats and
 * stores modifier sets and hotkeys, and checks a hotkey against desktop shortcuts and typing.
 * Looking up a key indexes straight into the table, while the reverse lookup by key code scans it.
 * conflict() and blocksTyping() consult KeyNames to tell function keys apart from typing keys.
 */
#include "core/settings/Hotkey.h"

#include <array>

#include "core/common/HashCombine.h"
#include "core/settings/KeyNames.h"
#include "core/settings/StoredJson.h"

namespace orvane {

namespace {

struct ModifierKeyRow {
    ModifierKey key;
    std::uint16_t keyCode;
    std::uint64_t deviceFlag;
};

// The rows follow the declaration order of ModifierKey, because rowOf uses the enum's value as the
// row index. Reordering either one would pair keys with the wrong codes and flags.
constexpr std::array<ModifierKeyRow, 6> modifierKeyRows{{
    {ModifierKey::rightOption, 61, 0x40},
    {ModifierKey::leftOption, 58, 0x20},
    {ModifierKey::rightCommand, 54, 0x10},
    {ModifierKey::rightControl, 62, 0x2000},
    {ModifierKey::rightShift, 60, 0x4},
    {ModifierKey::function, 63, 0x800000},
}};

const ModifierKeyRow& rowOf(ModifierKey key)
{
    return modifierKeyRows[static_cast<std::size_t>(key)];
}

} // namespace

std::uint16_t keyCode(ModifierKey key)
{
    return rowOf(key).keyCode;
}

std::uint64_t deviceFlag(ModifierKey key)
{
    return rowOf(key).deviceFlag;
}

// Scans all six rows; a code that matches none of them gives no modifier key.
std::optional<ModifierKey> modifierKeyFrom(std::uint16_t code)
{
    for (const auto& row : modifierKeyRows)
        if (row.keyCode == code)
            return row.key;
    return std::nullopt;
}

std::string HotkeyModifiers::prefix() const
{
    std::string out;
    if (contains(control))
        out += "Ctrl+";
    if (contains(option))
        out += "Alt+";
    if (contains(shift))
        out += "Shift+";
    if (contains(command))
        out += "Super+";
    return out;
}

json::Value HotkeyModifiers::toJson() const
{
    return json::Value(rawValue);
}

HotkeyModifiers HotkeyModifiers::fromJson(const json::Value& value)
{
    return HotkeyModifiers(StoredJson::asUnsigned(value, UINT64_MAX, "modifiers"));
}

std::optional<HotkeyConflict> HotkeySpec::conflict() const
{
    // A lone Fn key or right Command key conflicts regardless of the other fields, so these two
    // are checked before the key code. Any other lone modifier key has no key code and reports no
    // conflict.
    if (modifierKey == ModifierKey::function)
        return HotkeyConflict::fnKey;
    if (modifierKey == ModifierKey::rightCommand)
        return HotkeyConflict::overview;
    if (!keyCode)
        return std::nullopt;
    using M = HotkeyModifiers;
    struct Taken {
        std::uint16_t keyCode;
        HotkeyModifiers modifiers;
        HotkeyConflict conflict;
    };
    // The modifiers must match exactly. Option+Shift+Space is not listed, so it falls through, and
    // because it holds Option it reports no conflict.
    static constexpr Taken taken[] = {
        {KeyNames::space, M::option, HotkeyConflict::windowMenu},
        {KeyNames::space, M::command, HotkeyConflict::inputSourceSwitch},
        {KeyNames::space, M::control, HotkeyConflict::inputMethodToggle},
        {KeyNames::tab, M::option, HotkeyConflict::windowSwitch},
        {KeyNames::tab, M::option | M::shift, HotkeyConflict::windowSwitch},
        {KeyNames::t, M::control | M::option, HotkeyConflict::terminal},
    };
    for (const Taken& row : taken)
        if (*keyCode == row.keyCode && modifiers == row.modifiers)
            return row.conflict;
    // Shift alone still types, so Shift+A counts as a plain key. A function key such as F6 with no
    // modifiers does not.
    const bool plain = modifiers.isEmpty() || modifiers == HotkeyModifiers::shift;
    if (!plain || KeyNames::isFunctionKey(*keyCode))
        return std::nullopt;
    return HotkeyConflict::plainKey;
}

bool HotkeySpec::blocksTyping() const
{
    // Uses the same test as the plain-key conflict: modifiers that are empty or Shift only, on a
    // key that is not a function key.
    return keyCode && modifiers.isSubset(HotkeyModifiers::shift) && !KeyNames::isFunctionKey(*keyCode);
}

json::Value HotkeySpec::toJson() const
{
    json::Value object = json::Value::object();
    if (modifierKey)
        object["modifierKey"] = orvane::toJson(*modifierKey);
    json::setOptional(object, "keyCode", keyCode);
    object["modifiers"] = modifiers.toJson();
    return object;
}

HotkeySpec HotkeySpec::fromJson(const json::Value& value)
{
    HotkeySpec spec;
    spec.modifiers = HotkeyModifiers::fromJson(json::require(value, "modifiers"));
    if (const json::Value* key = json::find(value, "modifierKey"))
        spec.modifierKey = enumFromJson<ModifierKey>(*key);
    if (const json::Value* code = json::find(value, "keyCode"))
        spec.keyCode = static_cast<std::uint16_t>(StoredJson::asUnsigned(*code, UINT16_MAX, "keyCode"));
    return spec;
}

} // namespace orvane

// Hashes the same three fields that the defaulted equality compares.
std::size_t std::hash<orvane::HotkeySpec>::operator()(const orvane::HotkeySpec& spec) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, spec.modifierKey);
    orvane::hashCombine(seed, spec.keyCode);
    orvane::hashCombine(seed, spec.modifiers);
    return seed;
}
