/*
 * Maps chosen languages to the twelve locales of its table and looks for an installed pocketsphinx
 * model for a locale. locale() and languageCode() convert between language codes and locale
 * identifiers. folderName() gives the lowercase, dashed folder name. find() walks the search
 * folders in order and stops at the first one that holds a complete model.
 */
#include "engines/system/SystemSpeechModels.h"

#include <algorithm>
#include <cctype>

#include "core/common/XdgPaths.h"

namespace fs = std::filesystem;

namespace orvane::SystemSpeechModels {

const std::map<std::string, std::string>& locales()
{
    static const std::map<std::string, std::string> table{
        {"ru", "ru_RU"},
        {"en", "en_US"},
        {"uk", "uk_UA"},
        {"es", "es_ES"},
        {"de", "de_DE"},
        {"fr", "fr_FR"},
        {"it", "it_IT"},
        {"pt", "pt_BR"},
        {"pl", "pl_PL"},
        {"tr", "tr_TR"},
        {"zh", "zh_CN"},
        {"ja", "ja_JP"},
    };
    return table;
}

std::string locale(const LanguageSet& languages)
{
    // No chosen language counts as "ru", and a code outside the table also ends at "ru_RU".
    const std::string code = languages.primaryCode().value_or("ru");
    auto it = locales().find(code);
    return it == locales().end() ? "ru_RU" : it->second;
}

std::optional<std::string> languageCode(std::string_view locale)
{
    // Without '_' the whole string is the code, so "de" gives "de"; "" and "_RU" give none.
    const auto cut = locale.find('_');
    const auto code = locale.substr(0, cut);
    if (code.empty())
        return std::nullopt;
    return std::string(code);
}

std::vector<fs::path> searchFolders()
{
    return searchFolders(XdgPaths::supportFolder());
}

std::vector<fs::path> searchFolders(const fs::path& supportFolder)
{
    return {supportFolder / "Models" / "pocketsphinx", "/usr/share/pocketsphinx/model"};
}

std::string folderName(std::string_view locale)
{
    std::string name(locale);
    std::replace(name.begin(), name.end(), '_', '-');
    // Each character goes through unsigned char so tolower gets a valid argument; "pt_BR" becomes
    // "pt-br".
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::optional<PocketsphinxModel> find(std::string_view locale, const std::vector<fs::path>& folders)
{
    // Only locales of our own table reach the runtime.
    const bool known
        = std::any_of(locales().begin(), locales().end(), [&](const auto& row) { return row.second == locale; });
    if (!known)
        return std::nullopt;
    const std::string name = folderName(locale);
    // The error_code overloads keep unreadable paths from throwing, so a failed check just counts
    // as a missing file.
    std::error_code error;
    for (const auto& base : folders) {
        const fs::path folder = base / name;
        // For "en-us" under a base, the acoustic model is base/en-us/en-us and the language model
        // is base/en-us/en-us.lm.bin.
        PocketsphinxModel model{folder / name, folder / (name + ".lm.bin"), {}};
        for (const auto& dict :
            {folder / ("cmudict-" + name + ".dict"), folder / (name + ".dic"), folder / (name + ".dict")})
            if (fs::is_regular_file(dict, error) && fs::file_size(dict, error) > 0) {
                model.dictionary = dict;
                break;
            }
        // A folder counts only with a non-empty dictionary, an acoustic folder holding mdef and a
        // non-empty language model; otherwise the next folder is tried.
        if (model.dictionary.empty() || !fs::is_regular_file(model.acoustic / "mdef", error)
            || !fs::is_regular_file(model.languageModel, error) || fs::file_size(model.languageModel, error) == 0)
            continue;
        return model;
    }
    return std::nullopt;
}

std::string installHint(std::string_view locale)
{
    if (locale == "en_US")
        return "Модель pocketsphinx для английского не установлена: её ставит пакет pocketsphinx-en-us.";
    return "Встроенный движок Linux понимает только английский — для этого языка скачай Whisper или Parakeet.";
}

} // namespace orvane::SystemSpeechModels
