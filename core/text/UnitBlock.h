#pragma once

// Eight UTF-16 code units compared at once, for the passes over a whole text
// that look for units which are rare in it. The compiler's vector extension
// makes vector instructions of them where the target has some, plain ones
// elsewhere.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvane::UnitBlock {

using Units = uint16_t __attribute__((vector_size(16)));
// All bits set in the lanes where a comparison holds, none elsewhere.
using Mask = int16_t __attribute__((vector_size(16)));

constexpr int32_t size = 8;

// The eight units from `units` on.
inline Units load(const char16_t* units)
{
    Units block;
    std::memcpy(&block, units, sizeof block);
    return block;
}

// The lanes that hold one of `characters`.
inline Mask oneOf(Units block, std::u16string_view characters)
{
    Mask mask{};
    for (const char16_t c : characters)
        mask |= block == static_cast<uint16_t>(c);
    return mask;
}

inline bool any(Mask mask)
{
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace orvane::UnitBlock
