#pragma once

// A text read for its words in one pass: a bit for each code unit, set for
// the units of letters and numbers, and each unit's case-folded form, so that
// a word's folded form is where the word stands. Blocks of plain Latin and
// basic Cyrillic are read with vector instructions where the machine has
// them; every path gives the same result.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/text/VectorPath.h"

namespace orvane::WordUnits {

struct Marks {
    std::vector<uint64_t> words;  // bit i % 64 of words[i / 64]: unit i is a letter or number
    std::vector<char16_t> folded; // as long as the text and `padding` units more
};

// Units of `folded` past the text that hash() may read.
constexpr std::size_t padding = 16;

// Reads `text` into `marks`; false at a character that does not fold
// one-to-one (see CodeUnits::foldsComplexly), `marks` being of no use then.
bool read(std::u16string_view text, VectorPath path, Marks& marks);

namespace detail {

__extension__ using Wide = unsigned __int128;

inline uint64_t mixed(uint64_t a, uint64_t b)
{
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t chunk(const char16_t* units)
{
    uint64_t value;
    std::memcpy(&value, units, sizeof value);
    return value;
}

// The units of a chunk of four that count, by how many are left from its start on.
inline uint64_t kept(std::size_t left)
{
    static constexpr uint64_t masks[] = {0, 0xFFFFULL, 0xFFFFFFFFULL, 0xFFFFFFFFFFFFULL, ~0ULL};
    return masks[left < 4 ? left : 4];
}

constexpr uint64_t keys[] = {
    0x9E3779B97F4A7C15ULL, 0xD6E8FEB86659FD93ULL, 0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL, 0x8EBC6AF09C88C6E3ULL};

} // namespace detail

// The hash of the `length` units at `units`; `padding` units past them are
// read, but do not count. The first sixteen units are mixed by two
// independent products, so that the words of most texts take no loop.
inline uint64_t hash(const char16_t* units, std::size_t length)
{
    using namespace detail;
    const std::size_t first = length < 16 ? length : 16;
    const std::size_t second = first > 8 ? first - 8 : 0;
    const std::size_t head = first < 8 ? first : 8;
    uint64_t hash = mixed((chunk(units) & kept(head)) ^ keys[0] ^ length,
                        (chunk(units + 4) & kept(head > 4 ? head - 4 : 0)) ^ keys[1])
        ^ mixed((chunk(units + 8) & kept(second)) ^ keys[2],
            (chunk(units + 12) & kept(second > 4 ? second - 4 : 0)) ^ keys[3]);
    for (std::size_t i = 16; i < length; i += 8) {
        const std::size_t left = length - i;
        hash = mixed((chunk(units + i) & kept(left)) ^ hash ^ keys[4],
            (chunk(units + i + 4) & kept(left > 4 ? left - 4 : 0)) ^ keys[1]);
    }
    return hash;
}

} // namespace orvane::WordUnits
