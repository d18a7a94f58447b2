#include "core/services/ChunkContext.h"

#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "core/common/TextServices.h"

namespace orvane::ChunkContext {

namespace {

// Byte offsets where the user-perceived characters of UTF-8 text begin.
std::vector<std::size_t> characterStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !utext || !it) {
        for (std::size_t i = 0; i < text.size(); ++i)
            starts.push_back(i);
        return starts;
    }
    it->setText(utext.get(), status);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE && static_cast<std::size_t>(p) < text.size();
         p = it->next())
        starts.push_back(static_cast<std::size_t>(p));
    return starts;
}

} // namespace

bool isPunctuated(std::string_view text)
{
    std::size_t words = 0;
    std::size_t marks = 0;
    bool inWord = false;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (!space && !inWord)
            ++words;
        inWord = !space;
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
    return words > 0 && marks * 15 >= words;
}

std::optional<std::string> tail(std::string_view text)
{
    const std::string trimmed = TextServices::trimmed(text);
    if (!isPunctuated(trimmed))
        return std::nullopt;
    const std::vector<std::size_t> starts = characterStarts(trimmed);
    if (starts.size() <= tailCharacters)
        return trimmed;
    const std::string_view last = std::string_view(trimmed).substr(starts[starts.size() - tailCharacters]);
    const auto space = last.find(' ');
    if (space == std::string_view::npos)
        return std::string(last);
    return std::string(last.substr(space + 1));
}

} // namespace orvane::ChunkContext
