/*
 * Splits UTF-8 text into words using ICU's decoding and general categories, then finds the words
 * an edit brings in. Every word of the original is known in lower-cased form. Edited words of at
 * least three graphemes that are neither known nor already taken are kept in their first-seen
 * spelling.
 */
#include "app/history/NewWords.h"

#include <set>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/common/TextServices.h"

namespace orvane::history::NewWords {

namespace {

bool partOfWord(UChar32 c)
{
    // Marks stay with the letter they follow, as part of one character.
    return c == '-' || c == '.' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) != 0;
}

std::string stripped(std::string_view run)
{
    std::size_t begin = 0;
    std::size_t end = run.size();
    // Bytes are compared directly, which works because "." and "-" are single bytes that never
    // occur inside a multibyte UTF-8 sequence.
    while (begin < end && (run[begin] == '.' || run[begin] == '-'))
        ++begin;
    while (end > begin && (run[end - 1] == '.' || run[end - 1] == '-'))
        --end;
    return std::string(run.substr(begin, end - begin));
}

} // namespace

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t runStart = -1;
    while (i < length) {
        const int32_t at = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one code point; a malformed sequence gives a negative c, which ends
        // a run like a separator.
        U8_NEXT(text.data(), i, length, c);
        if (c >= 0 && partOfWord(c)) {
            if (runStart < 0)
                runStart = at;
            continue;
        }
        if (runStart >= 0)
            out.push_back(stripped(text.substr(runStart, at - runStart)));
        runStart = -1;
    }
    // A run still open at the end of the text is flushed here.
    if (runStart >= 0)
        out.push_back(stripped(text.substr(runStart)));
    return out;
}

std::vector<std::string> of(std::string_view original, std::string_view edited)
{
    std::set<std::string> known;
    for (const std::string& word : words(original))
        known.insert(TextServices::lowercased(word));
    std::set<std::string> taken;
    std::vector<std::string> out;
    for (std::string& word : words(edited)) {
        if (TextServices::graphemeCount(word) < 3)
            continue;
        std::string lower = TextServices::lowercased(word);
        // taken keeps later repeats out. Example: an edit adding "Qwerty qwerty" gives only
        // "Qwerty".
        if (known.contains(lower) || !taken.insert(std::move(lower)).second)
            continue;
        out.push_back(std::move(word));
    }
    return out;
}

} // namespace orvane::history::NewWords
