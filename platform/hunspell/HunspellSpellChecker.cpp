/*
 * Finds hunspell dictionaries as .dic/.aff pairs in an ordered list of folders and checks text
 * word by word. availableLanguages() scans every folder and reduces each stem to its language
 * code. isSpelledCorrectly() takes the lock and gets the language's Hunspell instance through
 * instance(), which asks dictionaryFor() for a stem the first time and keeps the instance in
 * loaded_ for later calls. Folders that cannot be opened are passed over through error codes
 * instead of exceptions.
 */
#include "platform/hunspell/HunspellSpellChecker.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <system_error>

namespace orvane {

namespace {

// "ru_RU" → "ru"; "de-CH" → "de".
std::string languageOf(const std::string& stem)
{
    // With no separator, find returns npos and substr keeps the whole stem, so "en" stays "en".
    const auto cut = stem.find_first_of("_-");
    return stem.substr(0, cut);
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (auto& c : result) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative char
        // values.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

} // namespace

std::vector<std::filesystem::path> HunspellSpellChecker::defaultFolders()
{
    std::vector<std::filesystem::path> folders;
    // An unset or empty DICPATH adds nothing. For "a::b:" the loop yields "a", skips the empty
    // part, yields "b", then stops on the empty rest.
    if (const char* dicpath = std::getenv("DICPATH"); dicpath && *dicpath) {
        std::string_view rest = dicpath;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto part = rest.substr(0, colon);
            if (!part.empty()) {
                folders.emplace_back(part);
            }
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    // The system folders always come after DICPATH entries, so dictionaryFor() tries DICPATH
    // first.
    folders.emplace_back("/usr/share/hunspell");
    folders.emplace_back("/usr/share/myspell/dicts");
    return folders;
}

HunspellSpellChecker::HunspellSpellChecker(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders))
{
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

std::optional<std::filesystem::path> HunspellSpellChecker::dictionaryFor(std::string_view language) const
{
    std::optional<std::filesystem::path> fallback;
    // For "ru" the preferred stem name is "ru_RU".
    const std::string preferred = std::string(language) + "_" + upper(language);
    for (const auto& folder : folders_) {
        std::error_code ec;
        std::vector<std::filesystem::path> stems;
        // A missing or unreadable folder sets ec and gives an empty range instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const auto& path = entry.path();
            if (path.extension() != ".dic") {
                continue;
            }
            auto stem = path;
            stem.replace_extension();
            // A .dic without a matching .aff is skipped, because hunspell needs both files.
            if (!std::filesystem::exists(std::filesystem::path(stem).replace_extension(".aff"), ec)) {
                continue;
            }
            stems.push_back(stem);
        }
        // Sorting makes the fallback independent of directory listing order; among de_AT and
        // de_CH, de_AT becomes the fallback.
        std::sort(stems.begin(), stems.end());
        for (const auto& stem : stems) {
            const std::string name = stem.filename().string();
            // A preferred match in a later folder still wins over a fallback already found in an
            // earlier folder.
            if (name == preferred) {
                return stem;
            }
            // Only the first fallback is kept. languageOf also matches a stem without a region,
            // such as "de".
            if (!fallback && languageOf(name) == language) {
                fallback = stem;
            }
        }
    }
    return fallback;
}

std::vector<std::string> HunspellSpellChecker::availableLanguages()
{
    std::set<std::string> languages;
    for (const auto& folder : folders_) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const auto& path = entry.path();
            if (path.extension() == ".dic"
                && std::filesystem::exists(std::filesystem::path(path).replace_extension(".aff"), ec)) {
                // Each stem is reduced to its code, so en_US and en_GB both give "en"; the set
                // removes duplicates and sorts the codes.
                languages.insert(languageOf(path.stem().string()));
            }
        }
    }
    return {languages.begin(), languages.end()};
}

Hunspell* HunspellSpellChecker::instance(std::string_view language)
{
    // loaded_ uses std::less<>, so the string_view finds a std::string key without building a
    // string.
    auto found = loaded_.find(language);
    if (found == loaded_.end()) {
        const auto dictionary = dictionaryFor(language);
        if (!dictionary) {
            // Nothing is cached when no dictionary is found, so every later call for that language
            // scans the folders again.
            return nullptr;
        }
        const std::string aff = std::filesystem::path(*dictionary).replace_extension(".aff").string();
        const std::string dic = std::filesystem::path(*dictionary).replace_extension(".dic").string();
        // Hunspell takes the .aff path first, then the .dic path.
        found = loaded_.emplace(std::string(language), std::make_unique<Hunspell>(aff.c_str(), dic.c_str())).first;
    }
    return found->second.get();
}

bool HunspellSpellChecker::isSpelledCorrectly(std::string_view text, std::string_view language)
{
    std::lock_guard lock(mutex_);
    Hunspell* loaded = instance(language);
    if (!loaded) {
        // For a language without a dictionary, every text counts as misspelled.
        return false;
    }
    Hunspell& hunspell = *loaded;
    bool any = false;
    size_t at = 0;
    while (at < text.size()) {
        // Words are split only on space, tab, newline and carriage return, so punctuation stays
        // attached and is passed to hunspell as part of the word.
        const auto start = text.find_first_not_of(" \t\n\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        // std::min turns npos for the last word into the text's end.
        const auto end = std::min(text.find_first_of(" \t\n\r", start), text.size());
        any = true;
        // Stops at the first word hunspell rejects.
        if (!hunspell.spell(std::string(text.substr(start, end - start)))) {
            return false;
        }
        at = end;
    }
    // Empty or whitespace-only text returns false, because no word was checked.
    return any;
}

} // namespace orvane
