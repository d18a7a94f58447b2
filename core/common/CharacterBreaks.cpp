/*
 * Splits UTF-8 text into user-perceived characters with a per-thread ICU character iterator. The
 * iterator reads the bytes in place through a UText, so its boundaries are byte offsets into the
 * caller's text. When ICU cannot create the iterator, or setting the text fails, the text is split
 * by code point instead.
 */
#include "core/common/CharacterBreaks.h"

#include <climits>
#include <cstdint>
#include <memory>

#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace orvane {

namespace {

std::vector<std::string_view> splitByCodePoint(std::string_view text)
{
    std::vector<std::string_view> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (std::int32_t offset = 0; offset < length;) {
        const std::int32_t start = offset;
        UChar32 c;
        // U8_NEXT moves `offset` past one code point, or past an ill-formed sequence with `c`
        // negative, so each bad sequence becomes a piece of its own and the loop always advances.
        U8_NEXT(bytes, offset, length, c);
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    return out;
}

} // namespace

icu::BreakIterator* characterBreakIterator()
{
    // Built on first use in each thread; a failed creation stays null for that thread's lifetime.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

std::vector<std::string_view> userCharacters(std::string_view text)
{
    std::vector<std::string_view> out;
    if (text.empty())
        return out;
    icu::BreakIterator* iterator = characterBreakIterator();
    // Texts longer than INT32_MAX bytes do not fit the iterator's 32-bit offsets.
    if (iterator == nullptr || text.size() > static_cast<std::size_t>(INT32_MAX))
        return splitByCodePoint(text);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    iterator->setText(utext.get(), status);
    if (U_FAILURE(status))
        return splitByCodePoint(text);
    // Reserving half the byte count is only a guess at the character count.
    out.reserve(text.size() / 2);
    std::int32_t start = iterator->first();
    // Each pair of consecutive boundaries is one character: "e" followed by a combining acute
    // accent (1 + 2 bytes) gives one view of 3 bytes.
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    return out;
}

} // namespace orvane
