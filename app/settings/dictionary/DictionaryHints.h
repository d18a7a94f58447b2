#pragma once

// How many spelling hints the dictionary hands to the speech models, and
// whether that is more than some of them accept.

#include <cstddef>
#include <string>

#include "core/settings/UserDictionary.h"

namespace orvane::settings {

struct DictionaryHints {
    static constexpr std::size_t maxCount = 50;
    static constexpr std::size_t maxCharacters = 400;

    // The number of terms, and the user-perceived characters of the terms
    // joined with ", ".
    std::size_t count = 0;
    std::size_t characters = 0;

    static DictionaryHints of(const UserDictionary& dictionary);

    // Strictly more than 50 hints or 400 characters.
    bool overLimit() const { return count > maxCount || characters > maxCharacters; }
    // "Подсказок для моделей сейчас: N (M символов)", the word in the form M takes.
    std::string countLine() const;

    friend bool operator==(const DictionaryHints&, const DictionaryHints&) = default;
};

} // namespace orvane::settings
