/*
 * Upper-cases the first letter after a sentence mark and the spaces that follow it, working on the
 * text split into characters. A mark followed by another mark or an ellipsis is skipped. So is a
 * dot that follows a dot or closes an abbreviation or initials. Abbreviation checks read the
 * characters as already changed, and the text is rebuilt only when some letter was upper-cased.
 */
#include "core/text/SentenceCase.h"

#include <deque>
#include <vector>

#include "core/common/TextServices.h"
#include "core/text/Characters.h"

namespace orvane::SentenceCase {

namespace {

using CharacterList = std::vector<std::string_view>;

bool isSentenceMark(std::string_view c)
{
    return c == "." || c == "!" || c == "?";
}

// Whether the dot at index dot ends an abbreviation or initials.
bool isAbbreviation(const CharacterList& characters, std::size_t dot)
{
    // Walks back over letters and dots, so for "e.g." the token is "e.g"; when nothing of either
    // kind precedes the dot, it is no abbreviation.
    std::size_t begin = dot;
    while (begin > 0 && (Characters::isLetter(characters[begin - 1]) || characters[begin - 1] == "."))
        --begin;
    if (begin == dot)
        return false;

    std::string token;
    bool allUpper = true;
    bool singleCharacterParts = true;
    std::size_t partLength = 0;
    for (std::size_t k = begin; k < dot; ++k) {
        std::string_view c = characters[k];
        token += c;
        if (c == ".") {
            if (partLength > 1)
                singleCharacterParts = false;
            partLength = 0;
            continue;
        }
        partLength += Characters::count(c);
        if (!Characters::isUppercase(c))
            allUpper = false;
    }
    if (partLength > 1)
        singleCharacterParts = false;
    // Upper-case parts of one character each, such as "А.Б" before the dot, count as initials
    // whether or not the list holds them.
    if (allUpper && singleCharacterParts)
        return true;
    // The list holds lower-case entries, so the token is lower-cased before the lookup.
    return abbreviations().contains(TextServices::lowercased(token));
}

} // namespace

const std::unordered_set<std::string>& abbreviations()
{
    static const std::unordered_set<std::string> entries{
        "т.д",
        "т.е",
        "т.п",
        "т.к",
        "т.н",
        "т.ч",
        "и.т.д",
        "т",
        "д",
        "е",
        "п",
        "г",
        "гг",
        "вв",
        "др",
        "пр",
        "см",
        "ср",
        "ул",
        "кв",
        "руб",
        "коп",
        "тыс",
        "млн",
        "млрд",
        "стр",
        "сек",
        "мин",
        "напр",
        "проф",
        "тел",
        "ок",
        "etc",
        "vs",
        "e.g",
        "i.e",
        "approx",
        "mr",
        "mrs",
        "dr",
    };
    return entries;
}

std::string capitalizeSentenceStarts(std::string_view text)
{
    CharacterList characters = Characters::split(text);
    const std::size_t count = characters.size();
    // Upper-case forms live here; characters points at them once replaced, so
    // later abbreviation checks see the text as changed so far.
    std::deque<std::string> replacements;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view c = characters[i];
        if (!isSentenceMark(c))
            continue;
        // Only the last mark of a run such as "?!" can end a sentence, and a mark right before "…"
        // never does.
        if (i + 1 < count && (isSentenceMark(characters[i + 1]) || characters[i + 1] == "…"))
            continue;
        // A dot after a dot, as at the end of "...", never starts a sentence.
        if (c == "." && ((i > 0 && characters[i - 1] == ".") || isAbbreviation(characters, i)))
            continue;
        // The character right after the mark must be a space; after a newline, quote or letter
        // nothing is changed.
        if (i + 1 >= count || characters[i + 1] != " ")
            continue;
        std::size_t j = i + 1;
        while (j < count && characters[j] == " ")
            ++j;
        if (j < count && Characters::isLowercase(characters[j]))
            characters[j] = replacements.emplace_back(TextServices::uppercased(characters[j]));
    }
    // Nothing was upper-cased, so the input comes back as it was given.
    if (replacements.empty())
        return std::string(text);

    std::string out;
    out.reserve(text.size() + 8);
    for (std::string_view c : characters)
        out += c;
    return out;
}

} // namespace orvane::SentenceCase
