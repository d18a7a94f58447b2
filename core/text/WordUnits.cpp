#include "core/text/WordUnits.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/text/CodeUnits.h"
#include "core/text/PlainUnits.h"
#include "core/text/WordIndex.h"

namespace orvane::WordUnits {

namespace {

constexpr std::size_t blockSize = 64;
constexpr uint8_t specialUnit = CodeUnits::complexUnit | CodeUnits::surrogateUnit;

// Unit `j` of a block by the table: its folded form, its word bit, and a bit
// in `special` when it is a surrogate or does not fold one-to-one.
inline void readByTable(
    const CodeUnits::Table& table, char16_t unit, std::size_t j, char16_t& folded, uint64_t& words, uint64_t& special)
{
    const uint8_t kind = table.kinds[unit];
    folded = table.folded[unit];
    words |= static_cast<uint64_t>(kind == CodeUnits::wordUnit) << j;
    special |= static_cast<uint64_t>((kind & specialUnit) != 0) << j;
}

#ifdef ORVANE_PLAIN_UNITS

// A whole block, its plain units told and folded by comparisons: the word
// bits of those; `others` gets a bit for each other unit, which is left to
// the table.
ORVANE_AVX512 uint64_t plainBlock(const char16_t* units, char16_t* folded, uint64_t& others)
{
    uint64_t found = 0;
    uint64_t plain = 0;
    for (std::size_t at = 0; at < blockSize; at += 32) {
        const PlainUnits::Lanes lanes = PlainUnits::read(PlainUnits::load(units + at));
        _mm512_storeu_si512(folded + at, lanes.folded);
        found |= static_cast<uint64_t>(lanes.word) << at;
        plain |= static_cast<uint64_t>(lanes.plain) << at;
    }
    others = ~plain;
    return found;
}

#endif

} // namespace

bool read(std::u16string_view text, VectorPath path, Marks& marks)
{
    const char16_t* units = text.data();
    const std::size_t length = text.size();
    const std::size_t blocks = (length + blockSize - 1) / blockSize;
    marks.words.resize(blocks);
    marks.folded.resize(blocks * blockSize + padding);
    const CodeUnits::Table& table = CodeUnits::table();
#ifndef ORVANE_PLAIN_UNITS
    (void)path;
#endif
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t start = b * blockSize;
        const std::size_t count = std::min(blockSize, length - start);
        char16_t* folded = marks.folded.data() + start;
        uint64_t words = 0;
        uint64_t special = 0;
#ifdef ORVANE_PLAIN_UNITS
        if (path == VectorPath::avx512 && count == blockSize) {
            uint64_t others;
            words = plainBlock(units + start, folded, others);
            for (; others != 0; others &= others - 1) {
                const auto j = static_cast<std::size_t>(__builtin_ctzll(others));
                readByTable(table, units[start + j], j, folded[j], words, special);
            }
        } else
#endif
        {
            for (std::size_t j = 0; j < count; ++j)
                readByTable(table, units[start + j], j, folded[j], words, special);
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
