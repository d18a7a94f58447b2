#pragma once

// Plain code units, those of ASCII and of basic Cyrillic (U+0400…U+045F),
// told and case-folded 32 at a time on the AVX-512 path (see VectorPath.h);
// every other unit is left to CodeUnits::table(). For functions compiled for
// that path alone (ORVANE_AVX512).

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

#include "core/text/VectorPath.h"

#define ORVANE_PLAIN_UNITS 1

namespace orvane::PlainUnits {

// The lanes whose unit is in [first, first + count).
ORVANE_AVX512 inline __mmask32 within(__m512i units, int16_t first, int16_t count)
{
    return _mm512_cmplt_epu16_mask(_mm512_sub_epi16(units, _mm512_set1_epi16(first)), _mm512_set1_epi16(count));
}

ORVANE_AVX512 inline __m512i load(const char16_t* units)
{
    return _mm512_loadu_si512(units);
}

// 32 units read: the lanes of plain units, of plain letters and numbers, and
// the folded units (meaningful in plain lanes alone).
struct Lanes {
    __mmask32 plain;
    __mmask32 word;
    __m512i folded;
};

ORVANE_AVX512 inline Lanes read(__m512i units)
{
    const __mmask32 upper = within(units, u'A', 26);
    const __mmask32 cyrillic = within(units, 0x400, 0x60);
    // A → a, Ѐ…Џ → ѐ…џ, А…Я → а…я.
    __m512i folded = _mm512_mask_add_epi16(units, upper | within(units, 0x410, 0x20), units, _mm512_set1_epi16(0x20));
    folded = _mm512_mask_add_epi16(folded, within(units, 0x400, 0x10), folded, _mm512_set1_epi16(0x50));
    return Lanes{
        static_cast<__mmask32>(within(units, 0, 0x80) | cyrillic),
        static_cast<__mmask32>(upper | cyrillic | within(units, u'a', 26) | within(units, u'0', 10)),
        folded,
    };
}

} // namespace orvane::PlainUnits

#endif
