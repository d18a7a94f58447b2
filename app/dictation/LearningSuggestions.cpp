/*
 * Remembers which suggested words the user declined, orders the suggestion list so declined words
 * come last, and builds the question text shown with the suggestions.
 */
#include "app/dictation/LearningSuggestions.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane {

namespace {

bool contains(const std::vector<LearnedWord>& list, const LearnedWord& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

} // namespace

std::vector<LearnedWord> LearningSuggestions::merge(
    const std::vector<LearnedWord>& onShow, const std::vector<LearnedWord>& found) const
{
    // Four passes build the list: non-declined words on show, then non-declined found words, then
    // all on-show and all found words again. Because add skips duplicates, the last two passes
    // only append the declined ones. Example: onShow [a,b] with b declined and found [c,d] gives
    // a, c, d, b, which is cut to a, c, d.
    std::vector<LearnedWord> list;
    auto add = [&list](const LearnedWord& word) {
        if (!contains(list, word))
            list.push_back(word);
    };
    for (const LearnedWord& word : onShow)
        if (!contains(declined_, word))
            add(word);
    for (const LearnedWord& word : found)
        if (!contains(declined_, word))
            add(word);
    for (const LearnedWord& word : onShow)
        add(word);
    for (const LearnedWord& word : found)
        add(word);
    if (list.size() > maxWords)
        list.resize(maxWords);
    return list;
}

void LearningSuggestions::declined(const std::vector<LearnedWord>& words)
{
    // Each word is added at most once, so repeated refusals do not grow the list.
    for (const LearnedWord& word : words)
        if (!contains(declined_, word))
            declined_.push_back(word);
}

void LearningSuggestions::accepted(const std::vector<LearnedWord>& words)
{
    // Removes every declined entry that equals one of the accepted words.
    std::erase_if(declined_, [&words](const LearnedWord& w) { return contains(words, w); });
}

std::string LearningSuggestions::question(const std::vector<LearnedWord>& words)
{
    std::string text = "Запомнить в словаре: ";
    bool first = true;
    for (const LearnedWord& word : words) {
        if (!first)
            text += ", ";
        first = false;
        // The test ignores letter case only: heard "paris", written "Paris" shows just the written
        // form.
        if (TextServices::lowercased(word.heard) == TextServices::lowercased(word.written))
            text += word.written;
        else
            text += word.written + " (вместо «" + word.heard + "»)";
    }
    return text + "?";
}

} // namespace orvane
