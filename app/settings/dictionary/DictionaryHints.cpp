/*
 * Measures the hints as one text joined with ", ". For example, the terms "ab" and "c" give count
 * 2 and 5 characters, from "ab, c".
 */
#include "app/settings/dictionary/DictionaryHints.h"

#include "core/common/TextServices.h"

namespace orvane::settings {

DictionaryHints DictionaryHints::of(const UserDictionary& dictionary)
{
    const auto terms = dictionary.terms();
    std::string joined;
    for (const auto& term : terms) {
        if (!joined.empty())
            joined += ", ";
        joined += term;
    }
    return {terms.size(), TextServices::graphemeCount(joined)};
}

std::string DictionaryHints::countLine() const
{
    return "Подсказок для моделей сейчас: " + std::to_string(count) + " ("
        + TextServices::counted(static_cast<std::int64_t>(characters), "символ", "символа", "символов") + ")";
}

} // namespace orvane::settings
