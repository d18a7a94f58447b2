#pragma once

// UTF-8 to UTF-16 and back for the clean-up's passes over whole texts. Text
// of one- and two-byte characters (ASCII, Latin, Cyrillic, …), the common
// case, is converted 32 characters at a time on the AVX-512 path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <immintrin.h>
#include <unicode/utf16.h>

#include "core/text/UnitBlock.h"
#include "core/text/VectorPath.h"

namespace orvane::Utf8Coding {

// Well-formed UTF-8 as UTF-16 into `out`, which has room for one unit a byte:
// the number of units written, or nothing when the text is ill-formed (an
// ill-formed sequence, an overlong form, an encoded surrogate, a code point
// above U+10FFFF).
std::optional<std::size_t> decoded(std::string_view text, char16_t* out, VectorPath path);

// UTF-16 units as UTF-8 into `out`, which has room for three bytes a unit;
// an unpaired surrogate becomes U+FFFD. The number of bytes written.
std::size_t encoded(const char16_t* units, std::size_t count, char8_t* out, VectorPath path);

// Writes UTF-16 code units as UTF-8 as they come, an unpaired surrogate as
// U+FFFD. (The bytes are char8_t, which unlike char cannot stand for the
// writer's own fields: those stay in registers.)
class Writer {
public:
    explicit Writer(char8_t* out)
        : start_(out)
        , p_(out)
    {
    }

    void put(char16_t unit)
    {
        if (lead_ != 0) [[unlikely]] {
            surrogate(unit);
        } else if (unit < 0x80) {
            *p_++ = static_cast<char8_t>(unit);
        } else if (unit < 0x800) {
            p_[0] = static_cast<char8_t>(0xC0 | (unit >> 6));
            p_[1] = static_cast<char8_t>(0x80 | (unit & 0x3F));
            p_ += 2;
        } else if (!U16_IS_SURROGATE(unit)) {
            p_[0] = static_cast<char8_t>(0xE0 | (unit >> 12));
            p_[1] = static_cast<char8_t>(0x80 | ((unit >> 6) & 0x3F));
            p_[2] = static_cast<char8_t>(0x80 | (unit & 0x3F));
            p_ += 3;
        } else {
            surrogate(unit);
        }
    }

    // The eight units from `units` on.
    void putBlock(const char16_t* units)
    {
        const UnitBlock::Units block = UnitBlock::load(units);
        if (lead_ != 0 || UnitBlock::any(block >= static_cast<uint16_t>(0x800))) {
            for (int32_t k = 0; k < UnitBlock::size; ++k)
                put(units[k]);
            return;
        }
        // One or two bytes each (ASCII, Latin, Cyrillic, …), written without
        // a branch: the second byte is overwritten when there is none.
        for (int32_t k = 0; k < UnitBlock::size; ++k) {
            const uint32_t unit = block[k];
            const bool two = unit >= 0x80;
            p_[0] = static_cast<char8_t>(two ? 0xC0 | (unit >> 6) : unit);
            p_[1] = static_cast<char8_t>(0x80 | (unit & 0x3F));
            p_ += 1 + int{two};
        }
    }

    // The units of `block` (loaded from `units`) in the lanes set in
    // `lanes`. Runs of units below U+0800 are written in one go, the others
    // one by one.
    ORVANE_AVX512 void putLanes(__m512i block, uint32_t lanes, const char16_t* units)
    {
        uint32_t wide = _mm512_mask_cmpge_epu16_mask(lanes, block, _mm512_set1_epi16(0x800));
        while (lanes != 0) {
            // The lanes before the next wide unit, unless a lead surrogate
            // waits for the next unit.
            const uint32_t narrow = lead_ != 0 ? 0 : wide == 0 ? lanes : lanes & _blsmsk_u32(wide) >> 1;
            if (narrow != 0) {
                putNarrow(block, narrow);
                lanes &= ~narrow;
            } else {
                const unsigned k = _tzcnt_u32(lanes);
                put(units[k]);
                lanes = _blsr_u32(lanes);
                wide &= lanes;
            }
        }
    }

    // The number of bytes written; an unpaired surrogate at the end is written first.
    std::size_t finish()
    {
        if (lead_ != 0)
            replacement();
        lead_ = 0;
        return static_cast<std::size_t>(p_ - start_);
    }

private:
    // The units of `block` in the lanes set in `lanes`, all below U+0800:
    // each unit's bytes in its own lane, the first one low (a unit of two
    // bytes is 110xxxxx 10xxxxxx), the bytes that are none dropped.
    ORVANE_AVX512 void putNarrow(__m512i block, uint32_t lanes)
    {
        const __mmask32 two = _mm512_cmpge_epu16_mask(block, _mm512_set1_epi16(0x80));
        const __m512i first = _mm512_or_si512(_mm512_srli_epi16(block, 6), _mm512_set1_epi16(0xC0));
        const __m512i second = _mm512_slli_epi16(_mm512_and_si512(block, _mm512_set1_epi16(0x3F)), 8);
        const __m512i pair = _mm512_or_si512(_mm512_or_si512(first, second), _mm512_set1_epi16(static_cast<short>(0x8000)));
        const __m512i bytes = _mm512_mask_mov_epi16(block, two, pair);
        // The low byte of every lane, the high one where it has the top bit
        // (only the second byte of a pair), within the lanes written.
        const uint64_t inLanes = _pdep_u64(lanes, 0x5555555555555555) * 3;
        const uint64_t kept = (_mm512_movepi8_mask(bytes) | 0x5555555555555555) & inLanes;
        const auto count = static_cast<unsigned>(_mm_popcnt_u64(kept));
        _mm512_mask_storeu_epi8(p_, _bzhi_u64(~uint64_t{0}, count), _mm512_maskz_compress_epi8(kept, bytes));
        p_ += count;
    }

    void surrogate(char16_t unit)
    {
        if (lead_ != 0) {
            const char16_t lead = lead_;
            lead_ = 0;
            if (U16_IS_TRAIL(unit)) {
                const UChar32 c = U16_GET_SUPPLEMENTARY(lead, unit);
                *p_++ = static_cast<char8_t>(0xF0 | (c >> 18));
                *p_++ = static_cast<char8_t>(0x80 | ((c >> 12) & 0x3F));
                *p_++ = static_cast<char8_t>(0x80 | ((c >> 6) & 0x3F));
                *p_++ = static_cast<char8_t>(0x80 | (c & 0x3F));
                return;
            }
            replacement();
        }
        if (U16_IS_LEAD(unit))
            lead_ = unit;
        else if (U16_IS_TRAIL(unit))
            replacement();
        else
            put(unit);
    }

    void replacement()
    {
        *p_++ = 0xEF;
        *p_++ = 0xBF;
        *p_++ = 0xBD;
    }

    char8_t* start_;
    char8_t* p_;
    char16_t lead_ = 0; // a lead surrogate waiting for its trail
};

} // namespace orvane::Utf8Coding
