#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SpellChecker.h"

class Hunspell;

namespace orvane {

// Spell checking with hunspell over the dictionaries installed on the system
// (a "<lang>_<REGION>.dic" with its ".aff", e.g. ru_RU from hunspell-ru). One
// hunspell instance per language, loaded on first use and used behind one lock.
class HunspellSpellChecker final : public SpellChecker {
public:
    // The folders searched, in order: $DICPATH (colon-separated), then
    // /usr/share/hunspell and /usr/share/myspell/dicts.
    static std::vector<std::filesystem::path> defaultFolders();

    explicit HunspellSpellChecker(std::vector<std::filesystem::path> folders = defaultFolders());
    ~HunspellSpellChecker() override;

    std::vector<std::string> availableLanguages() override;
    bool isSpelledCorrectly(std::string_view text, std::string_view language) override;

private:
    // The loaded instance for a language, loading it on first use; null
    // without a dictionary. Called under the lock.
    Hunspell* instance(std::string_view language);

    // The dictionary (path without extension) for a language code, preferring
    // "<lang>_<LANG>" (ru_RU), else the first "<lang>_…" found.
    std::optional<std::filesystem::path> dictionaryFor(std::string_view language) const;

    std::vector<std::filesystem::path> folders_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Hunspell>, std::less<>> loaded_;
};

} // namespace orvane
