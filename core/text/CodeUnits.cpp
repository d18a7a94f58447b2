/*
 * Builds, once, a 65536-entry table that gives each BMP code unit its kind bits and its simple
 * case fold. The table relies on an ICU set of characters whose full folding is not a single
 * character of the same length and kind. foldsComplexly reads that set directly for code points
 * above the BMP.
 */
#include "core/text/CodeUnits.h"

#include <memory>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/text/WordIndex.h"

namespace orvane::CodeUnits {

namespace {

const icu::UnicodeSet& complexFolding()
{
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Changes_When_Casefolded looks at the decomposed form, which leaves
        // out characters such as "ΐ"; those that change when case mapped
        // hold them.
        icu::UnicodeSet changing(
            UNICODE_STRING_SIMPLE("[[:Changes_When_Casefolded:][:Changes_When_Casemapped:]]"), status);
        icu::UnicodeSet complex;
        // Each character that changes under folding or case mapping is folded; it is complex when
        // the fold has several characters, a different UTF-16 length or a different
        // letter-or-number kind.
        for (int32_t r = 0; U_SUCCESS(status) && r < changing.getRangeCount(); ++r) {
            for (UChar32 c = changing.getRangeStart(r); c <= changing.getRangeEnd(r); ++c) {
                icu::UnicodeString folded(c);
                folded.foldCase();
                const UChar32 f = folded.char32At(0);
                if (folded.countChar32() != 1 || U16_LENGTH(f) != U16_LENGTH(c)
                    || WordIndex::isLetterOrNumber(f) != WordIndex::isLetterOrNumber(c))
                    complex.add(c);
            }
        }
        if (U_FAILURE(status))
            complex.add(0, 0x10FFFF); // cannot tell: treat every text as complex
        // Freezing makes contains fast and leaves the shared static set unchangeable.
        complex.freeze();
        return complex;
    }();
    return set;
}

} // namespace

const Table& table()
{
    static const std::unique_ptr<const Table> made = [] {
        auto units = std::make_unique<Table>();
        for (UChar32 c = 0; c < 0x10000; ++c) {
            const auto unit = static_cast<std::size_t>(c);
            units->folded[unit] = static_cast<char16_t>(c);
            if (U16_IS_SURROGATE(c)) {
                units->kinds[unit] = surrogateUnit;
            } else if (complexFolding().contains(c)) {
                // Complex units keep themselves as their folded form and carry no word bit, even
                // when they are letters.
                units->kinds[unit] = complexUnit;
            } else {
                units->kinds[unit] = WordIndex::isLetterOrNumber(c) ? wordUnit : 0;
                units->folded[unit] = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
            }
        }
        return units;
    }();
    return *made;
}

bool foldsComplexly(UChar32 c)
{
    return c < 0x10000 ? (table().kinds[static_cast<std::size_t>(c)] & complexUnit) != 0 : complexFolding().contains(c);
}

} // namespace orvane::CodeUnits
