#pragma once

// Which corrected words the pill offers for the dictionary, and how it asks.
// Words on show keep their place ahead of newly found ones; words the user
// turned down ("Нет") come only after the new ones, so a refusal never
// crowds out a fresh correction.

#include <string>
#include <vector>

#include "core/text/LearnedWord.h"

namespace orvane {

class LearningSuggestions {
public:
    static constexpr std::size_t maxWords = 3;
    static constexpr double showSeconds = 10;
    static constexpr double rememberedSeconds = 1.5;

    // The list to offer: `onShow` (the words of the pill's model, in order)
    // that were not turned down, then the new `found` words, then those turned
    // down; no word twice; at most three.
    std::vector<LearnedWord> merge(const std::vector<LearnedWord>& onShow, const std::vector<LearnedWord>& found) const;

    // The user said "Нет" to these words.
    void declined(const std::vector<LearnedWord>& words);
    // The words were learned: no longer held back.
    void accepted(const std::vector<LearnedWord>& words);
    const std::vector<LearnedWord>& declinedWords() const { return declined_; }

    // "Запомнить в словаре: " + the phrases joined by ", " + "?", where a
    // word is its written form, followed by " (вместо «heard»)" unless the
    // two differ in letter case only.
    static std::string question(const std::vector<LearnedWord>& words);

private:
    std::vector<LearnedWord> declined_;
};

} // namespace orvane
