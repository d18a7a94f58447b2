#pragma once

// Plain code units, those of ASCII and of basic Cyrillic (U+0400…U+045F),
// told and case-folded sixteen at a time with AVX2; every other unit is left
// to CodeUnits::table(). For functions compiled for AVX2 alone
// (`__attribute__((target("avx2")))`), chosen at run time.

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

#define ORVANE_PLAIN_UNITS 1

namespace orvane::PlainUnits {

// All bits set in the lanes whose unit is in [first, first + count).
__attribute__((target("avx2"))) inline __m256i within(__m256i units, int16_t first, int16_t count)
{
    const __m256i offset = _mm256_sub_epi16(units, _mm256_set1_epi16(first));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(offset, _mm256_set1_epi16(static_cast<int16_t>(count - 1))), offset);
}

// The lanes of two vectors of 16 as 32 bits, in order.
__attribute__((target("avx2"))) inline uint64_t bitsOf(__m256i first, __m256i second)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), 0xD8);
    return static_cast<uint32_t>(_mm256_movemask_epi8(packed));
}

__attribute__((target("avx2"))) inline __m256i load(const char16_t* units)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units));
}

// Sixteen units read: the lanes of plain units, of plain letters and
// numbers, and the folded units (meaningful in plain lanes alone).
struct Lanes {
    __m256i plain;
    __m256i word;
    __m256i folded;
};

__attribute__((target("avx2"))) inline Lanes read(__m256i units)
{
    const __m256i upper = within(units, u'A', 26);
    const __m256i cyrillic = within(units, 0x400, 0x60);
    // A → a, Ѐ…Џ → ѐ…џ, А…Я → а…я.
    const __m256i addition
        = _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(upper, within(units, 0x410, 0x20)), _mm256_set1_epi16(0x20)),
            _mm256_and_si256(within(units, 0x400, 0x10), _mm256_set1_epi16(0x50)));
    return Lanes{
        _mm256_or_si256(within(units, 0, 0x80), cyrillic),
        _mm256_or_si256(
            _mm256_or_si256(upper, cyrillic), _mm256_or_si256(within(units, u'a', 26), within(units, u'0', 10))),
        _mm256_add_epi16(units, addition),
    };
}

} // namespace orvane::PlainUnits

#endif
