#pragma once

// What reading a text for its words needs of each code unit of the Basic
// Multilingual Plane, looked up without a branch: its kind and its
// case-folded form. Shared by the word index and the filler search so that
// both fold alike.

#include <array>
#include <cstdint>

#include <unicode/umachine.h>

namespace orvane::CodeUnits {

// Bits of Table::kinds.
constexpr uint8_t wordUnit = 1;      // a letter or number
constexpr uint8_t complexUnit = 2;   // a character whose full case folding is not one character of the same kind
constexpr uint8_t surrogateUnit = 4; // half of a code point, or an unpaired surrogate

struct Table {
    std::array<uint8_t, 0x10000> kinds;
    std::array<char16_t, 0x10000> folded; // the unit itself for complex units and surrogates
};

const Table& table();

// Whether the full case folding of `c` is not one character of the same
// UTF-16 length and kind (letter or number, or neither): "ß" → "ss",
// "İ" → "i̇", U+0345 → "ι", "ΐ" → "ΐ", …
bool foldsComplexly(UChar32 c);

// The case-folded form of a character that folds one-to-one, or -1 for any
// other character and for characters outside the Basic Multilingual Plane.
inline UChar32 simplyFolded(UChar32 c)
{
    if (c < 0 || c >= 0x10000)
        return -1;
    const Table& units = table();
    const auto unit = static_cast<std::size_t>(c);
    return (units.kinds[unit] & complexUnit) != 0 ? -1 : units.folded[unit];
}

} // namespace orvane::CodeUnits
