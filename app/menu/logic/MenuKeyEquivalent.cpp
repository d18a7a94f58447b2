/*
 * Turns a hotkey's key code into the one character a menu shows for it, working from the key's
 * name. Function-key names are tried first, then a table of named keys, then any name of one code
 * point, in lower case. The order matters: the arrow names are single characters too and would
 * otherwise be kept as themselves instead of their private-use code points.
 */
#include "app/menu/logic/MenuKeyEquivalent.h"

#include <array>
#include <string_view>
#include <utility>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/settings/KeyNames.h"

namespace orvane::menu {

namespace {

constexpr std::array<std::pair<std::string_view, char32_t>, 13> namedKeys{{
    {"Space", U' '},
    {"Enter", U'\r'},
    {"Tab", U'\t'},
    {"Backspace", U'\b'},
    {"Esc", U'\x1B'},
    {"↑", U'\uF700'},
    {"↓", U'\uF701'},
    {"←", U'\uF702'},
    {"→", U'\uF703'},
    {"Home", U'\uF729'},
    {"End", U'\uF72B'},
    {"PgUp", U'\uF72C'},
    {"PgDn", U'\uF72D'},
}};

// F1…F20 as U+F704…U+F717; nothing for other numbers or names.
std::optional<char32_t> functionKey(std::string_view name)
{
    if (name.size() < 2 || name.front() != 'F')
        return std::nullopt;
    int number = 0;
    for (char c : name.substr(1)) {
        // The check before each digit stops long digit strings from overflowing; such numbers then
        // fail the range test below.
        if (c < '0' || c > '9' || number > 100)
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 20)
        return std::nullopt;
    // F1 gives U+F704, and F12 gives 0xF703 + 12 = U+F70F.
    return static_cast<char32_t>(0xF703 + number);
}

// The one character of a one-character name, in lower case.
std::optional<char32_t> singleCharacter(const std::string& name)
{
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(name);
    // Code points are counted, so a name of two code points, such as a letter with a combining
    // mark, gives nothing.
    if (u.countChar32() != 1)
        return std::nullopt;
    return static_cast<char32_t>(u_tolower(u.char32At(0)));
}

} // namespace

std::optional<MenuShortcut> menuKeyEquivalent(const HotkeySpec& hotkey)
{
    if (!hotkey.keyCode)
        return std::nullopt;
    const std::string name = KeyNames::name(*hotkey.keyCode);
    std::optional<char32_t> key = functionKey(name);
    // A name such as F0 or F25 ends here instead of going through the other lookups.
    if (!key && name.size() > 1 && name.front() == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos)
        return std::nullopt; // an F number above 20
    if (!key)
        for (const auto& [named, character] : namedKeys)
            if (name == named)
                key = character;
    if (!key)
        key = singleCharacter(name);
    if (!key)
        return std::nullopt;
    // Masking with all drops every modifier flag other than the four the menu knows.
    return MenuShortcut{*key, hotkey.modifiers & HotkeyModifiers::all};
}

} // namespace orvane::menu
