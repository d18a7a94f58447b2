#include "core/text/WordUnits.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/text/CodeUnits.h"
#include "core/text/WordIndex.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANE_WORD_UNITS_AVX2 1
#endif

namespace orvane::WordUnits {

namespace {

constexpr std::size_t blockSize = 64;
constexpr uint8_t specialUnit = CodeUnits::complexUnit | CodeUnits::surrogateUnit;

// The units of a block by the table: the word bits; `special` gets a bit for
// each surrogate and each unit that does not fold one-to-one.
uint64_t tableBlock(const char16_t* units, std::size_t count, char16_t* folded, uint64_t& special)
{
    const CodeUnits::Table& table = CodeUnits::table();
    uint64_t words = 0;
    special = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const auto unit = static_cast<std::size_t>(units[j]);
        const uint8_t kind = table.kinds[unit];
        folded[j] = table.folded[unit];
        words |= static_cast<uint64_t>(kind == CodeUnits::wordUnit) << j;
        special |= static_cast<uint64_t>((kind & specialUnit) != 0) << j;
    }
    return words;
}

#ifdef ORVANE_WORD_UNITS_AVX2

// Whether each lane is in [first, first + count).
__attribute__((target("avx2"))) inline __m256i within(__m256i x, int16_t first, int16_t count)
{
    const __m256i offset = _mm256_sub_epi16(x, _mm256_set1_epi16(first));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(offset, _mm256_set1_epi16(static_cast<int16_t>(count - 1))), offset);
}

// The lanes of two halves of 16 each as 32 bits, in order.
__attribute__((target("avx2"))) inline uint64_t bitsOf(__m256i first, __m256i second)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), 0xD8);
    return static_cast<uint32_t>(_mm256_movemask_epi8(packed));
}

// A whole block, its plain units told and folded by comparisons: ASCII and
// basic Cyrillic (U+0400…U+045F). The word bits of those; `others` gets a bit
// for each other unit, which is left to the table.
__attribute__((target("avx2"))) uint64_t plainBlock(const char16_t* units, char16_t* folded, uint64_t& others)
{
    uint64_t found = 0;
    uint64_t plain = 0;
    for (std::size_t quarter = 0; quarter < blockSize; quarter += 32) {
        __m256i word[2];
        __m256i known[2];
        for (std::size_t half = 0; half < 2; ++half) {
            const std::size_t at = quarter + half * 16;
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + at));
            const __m256i upper = within(x, u'A', 26);
            const __m256i cyrillic = within(x, 0x400, 0x60);
            // A → a, Ѐ…Џ → ѐ…џ, А…Я → а…я.
            const __m256i addition = _mm256_or_si256(
                _mm256_and_si256(_mm256_or_si256(upper, within(x, 0x410, 0x20)), _mm256_set1_epi16(0x20)),
                _mm256_and_si256(within(x, 0x400, 0x10), _mm256_set1_epi16(0x50)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(folded + at), _mm256_add_epi16(x, addition));
            word[half] = _mm256_or_si256(
                _mm256_or_si256(upper, cyrillic), _mm256_or_si256(within(x, u'a', 26), within(x, u'0', 10)));
            known[half] = _mm256_or_si256(within(x, 0, 0x80), cyrillic);
        }
        found |= bitsOf(word[0], word[1]) << quarter;
        plain |= bitsOf(known[0], known[1]) << quarter;
    }
    others = ~plain;
    return found;
}

#endif

} // namespace

Path fastest()
{
#ifdef ORVANE_WORD_UNITS_AVX2
    static const Path path = __builtin_cpu_supports("avx2") ? Path::avx2 : Path::portable;
    return path;
#else
    return Path::portable;
#endif
}

bool read(std::u16string_view text, Path path, Marks& marks)
{
    const char16_t* units = text.data();
    const std::size_t length = text.size();
    const std::size_t blocks = (length + blockSize - 1) / blockSize;
    marks.words.resize(blocks);
    marks.folded.resize(blocks * blockSize + padding);
    const CodeUnits::Table& table = CodeUnits::table();
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t start = b * blockSize;
        const std::size_t count = std::min(blockSize, length - start);
        char16_t* folded = marks.folded.data() + start;
#ifndef ORVANE_WORD_UNITS_AVX2
        (void)path;
#endif
        uint64_t words;
        uint64_t special;
#ifdef ORVANE_WORD_UNITS_AVX2
        if (path == Path::avx2 && count == blockSize) {
            uint64_t others;
            words = plainBlock(units + start, folded, others);
            special = 0;
            for (; others != 0; others &= others - 1) {
                const auto j = static_cast<std::size_t>(__builtin_ctzll(others));
                const auto unit = static_cast<std::size_t>(units[start + j]);
                const uint8_t kind = table.kinds[unit];
                folded[j] = table.folded[unit];
                words |= static_cast<uint64_t>(kind == CodeUnits::wordUnit) << j;
                special |= static_cast<uint64_t>((kind & specialUnit) != 0) << j;
            }
        } else
#endif
        {
            words = tableBlock(units + start, count, folded, special);
        }
        for (; special != 0; special &= special - 1) {
            const auto j = static_cast<std::size_t>(__builtin_ctzll(special));
            const auto i = static_cast<int32_t>(start + j);
            if ((table.kinds[units[i]] & CodeUnits::complexUnit) != 0)
                return false;
            // Half of a pair, told by the code point of the pair; an unpaired
            // surrogate is neither a letter nor a number.
            UChar32 c;
            U16_GET(units, 0, i, static_cast<int32_t>(length), c);
            if (!U_IS_SUPPLEMENTARY(c))
                continue;
            if (CodeUnits::foldsComplexly(c))
                return false;
            if (WordIndex::isLetterOrNumber(c)) {
                const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
                words |= uint64_t{1} << j;
                folded[j] = U16_IS_LEAD(units[i]) ? U16_LEAD(f) : U16_TRAIL(f);
            }
        }
        marks.words[b] = words;
    }
    return true;
}

} // namespace orvane::WordUnits
