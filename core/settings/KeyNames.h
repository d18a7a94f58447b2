#pragma once

// Key codes of the stored hotkey numbering and their display names. Letters,
// digits and punctuation are named by the character on a US layout, whatever
// the user's actual layout.

#include <cstdint>
#include <string>

namespace orvane::KeyNames {

inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t f6 = 97;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t t = 17;
inline constexpr std::uint16_t tab = 48;

// The key's name as Linux writes it ("A", "Space", "F6", "Enter"); "Key" and
// the code for a key without one ("Key10").
std::string name(std::uint16_t keyCode);

// True for the codes of F1 to F20.
bool isFunctionKey(std::uint16_t keyCode);

} // namespace orvane::KeyNames
