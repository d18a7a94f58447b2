/*
 * Answers spell checks from per-language word sets given by the test, under one mutex, and records
 * every text it is asked about. A text is correct only when its language was added and that
 * language's set holds the exact text, so letter case and whitespace must match.
 */
#include "platform/fake/FakeSpellChecker.h"

namespace orvane {

void FakeSpellChecker::addLanguage(const std::string& language, std::set<std::string> words)
{
    std::lock_guard lock(mutex_);
    // Adding a language again replaces its whole word set.
    languages_[language] = std::move(words);
}

std::vector<std::string> FakeSpellChecker::availableLanguages()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> codes;
    // The map keeps codes sorted, so they come back in alphabetical order.
    for (const auto& [code, words] : languages_) {
        codes.push_back(code);
    }
    return codes;
}

bool FakeSpellChecker::isSpelledCorrectly(std::string_view text, std::string_view language)
{
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so texts checked for unknown languages also appear in checked().
    checked_.emplace_back(text);
    const auto found = languages_.find(std::string(language));
    return found != languages_.end() && found->second.contains(std::string(text));
}

std::vector<std::string> FakeSpellChecker::checked() const
{
    std::lock_guard lock(mutex_);
    return checked_;
}

} // namespace orvane
