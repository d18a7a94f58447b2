/*
 * Names key codes for display and tells function keys apart, using two fixed tables of code and
 * name pairs that are searched in order. A compile-time check ensures no row has an empty name.
 */
#include "core/settings/KeyNames.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace orvane::KeyNames {

namespace {

using Entry = std::pair<std::uint16_t, std::string_view>;

// The twenty function keys; this table alone decides isFunctionKey.
constexpr std::array<Entry, 20> functionKeys{{
    {122, "F1"},
    {120, "F2"},
    {99, "F3"},
    {118, "F4"},
    {96, "F5"},
    {97, "F6"},
    {98, "F7"},
    {100, "F8"},
    {101, "F9"},
    {109, "F10"},
    {103, "F11"},
    {111, "F12"},
    {105, "F13"},
    {107, "F14"},
    {113, "F15"},
    {106, "F16"},
    {64, "F17"},
    {79, "F18"},
    {80, "F19"},
    {90, "F20"},
}};

constexpr std::array<Entry, 61> otherKeys{{
    // letters
    {0, "A"},
    {1, "S"},
    {2, "D"},
    {3, "F"},
    {4, "H"},
    {5, "G"},
    {6, "Z"},
    {7, "X"},
    {8, "C"},
    {9, "V"},
    {11, "B"},
    {12, "Q"},
    {13, "W"},
    {14, "E"},
    {15, "R"},
    {16, "Y"},
    {17, "T"},
    {31, "O"},
    {32, "U"},
    {34, "I"},
    {35, "P"},
    {37, "L"},
    {38, "J"},
    {40, "K"},
    {45, "N"},
    {46, "M"},
    // digits
    {18, "1"},
    {19, "2"},
    {20, "3"},
    {21, "4"},
    {22, "6"},
    {23, "5"},
    {25, "9"},
    {26, "7"},
    {28, "8"},
    {29, "0"},
    // punctuation
    {24, "="},
    {27, "-"},
    {30, "]"},
    {33, "["},
    {39, "'"},
    {41, ";"},
    {42, "\\"},
    {43, ","},
    {44, "/"},
    {47, "."},
    {50, "`"},
    // other keys
    {36, "Enter"},
    {48, "Tab"},
    {49, "Space"},
    {51, "Backspace"},
    {53, "Esc"},
    {117, "Delete"},
    {115, "Home"},
    {116, "PgUp"},
    {119, "End"},
    {121, "PgDn"},
    {123, "←"},
    {124, "→"},
    {125, "↓"},
    {126, "↑"},
}};

template <std::size_t N>
constexpr bool allNamed(const std::array<Entry, N>& table)
{
    return std::none_of(table.begin(), table.end(), [](const Entry& e) { return e.second.empty(); });
}
// Stops the build if a row with an empty name is added to either table.
static_assert(allNamed(functionKeys) && allNamed(otherKeys), "a table row is missing");

template <std::size_t N>
const Entry* lookup(const std::array<Entry, N>& table, std::uint16_t code)
{
    // A linear scan for the first row holding the code. It returns a pointer into the static
    // table, or null when the code is absent.
    auto it = std::find_if(table.begin(), table.end(), [code](const Entry& e) { return e.first == code; });
    return it == table.end() ? nullptr : &*it;
}

} // namespace

std::string name(std::uint16_t keyCode)
{
    // The other keys are searched first. A code found in neither table comes out as "Key" followed
    // by its number, so 10 gives "Key10".
    if (const Entry* e = lookup(otherKeys, keyCode))
        return std::string(e->second);
    if (const Entry* e = lookup(functionKeys, keyCode))
        return std::string(e->second);
    return "Key" + std::to_string(keyCode);
}

bool isFunctionKey(std::uint16_t keyCode)
{
    return lookup(functionKeys, keyCode) != nullptr;
}

} // namespace orvane::KeyNames
