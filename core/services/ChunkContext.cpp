/*
 * Decides whether a chunk's text is punctuated enough to serve as context, and cuts its end.
 * isPunctuated compares punctuation marks with the word count. tail trims the text, requires
 * isPunctuated, and keeps the last tailCharacters user-perceived characters, moved forward to a
 * word start.
 */
#include "core/services/ChunkContext.h"

#include <vector>

#include <unicode/utf8.h>

#include "core/common/CharacterBreaks.h"
#include "core/common/TextServices.h"

namespace orvane::ChunkContext {

bool isPunctuated(std::string_view text)
{
    std::size_t marks = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT decodes whole code points, so the ellipsis U+2026 counts as one mark. A
        // malformed byte yields a negative value, which is not counted.
        U8_NEXT(s, i, length, c);
        switch (c) {
        case ',':
        case '.':
        case '?':
        case '!':
        case ';':
        case ':':
        case 0x2026: ++marks; break;
        default: break;
        }
    }
    const std::size_t words = TextServices::wordCount(text);
    // For example, 30 words need at least 2 marks, because 2 × 15 = 30.
    return words > 0 && marks * 15 >= words;
}

std::optional<std::string> tail(std::string_view text)
{
    const std::string trimmed = TextServices::trimmed(text);
    if (!isPunctuated(trimmed))
        return std::nullopt;
    const std::vector<std::string_view> characters = userCharacters(trimmed);
    if (characters.size() <= tailCharacters)
        return trimmed;
    // The tail starts after the first whole-character space: a space that
    // carries a combining mark is part of one character with it.
    const std::size_t first = characters.size() - tailCharacters;
    std::size_t start = first;
    // The last character is never taken as the start, so the tail is never empty. Without a space,
    // the tail starts at the first candidate, possibly mid-word.
    for (std::size_t i = first; i + 1 < characters.size(); ++i)
        if (characters[i] == " ") {
            start = i + 1;
            break;
        }
    // The characters are views into trimmed, so the pointer difference gives the byte offset of
    // the start.
    return std::string(
        std::string_view(trimmed).substr(static_cast<std::size_t>(characters[start].data() - trimmed.data())));
}

} // namespace orvane::ChunkContext
