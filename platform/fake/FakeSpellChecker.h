#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/SpellChecker.h"

namespace orvane {

// A spell checker with words given by the test; counts the checks it answered.
class FakeSpellChecker final : public SpellChecker {
public:
    // Adds a language whose dictionary holds exactly `words`.
    void addLanguage(const std::string& language, std::set<std::string> words);

    std::vector<std::string> availableLanguages() override;
    bool isSpelledCorrectly(std::string_view text, std::string_view language) override;

    // The texts checked so far, in order.
    std::vector<std::string> checked() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::string>> languages_;
    std::vector<std::string> checked_;
};

} // namespace orvane
