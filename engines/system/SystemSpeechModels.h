#pragma once

// The languages of the system recogniser (pocketsphinx) and where their
// models lie: Debian's package of the English model under
// /usr/share/pocketsphinx/model, or a model placed in
// "Orvane/Models/pocketsphinx" of the data folder.
// A language model folder "<lang-region>" (for example "en-us") holds the
// acoustic model folder of the same name, "<lang-region>.lm.bin" and a
// pronunciation dictionary ("cmudict-<lang-region>.dict" or "<lang-region>.dic").

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/LanguageSet.h"

namespace orvane {

struct PocketsphinxModel {
    std::filesystem::path acoustic;
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;

    friend bool operator==(const PocketsphinxModel&, const PocketsphinxModel&) = default;
};

namespace SystemSpeechModels {

// Language code to locale identifier, twelve rows ("ru" → "ru_RU", …).
const std::map<std::string, std::string>& locales();

// The locale of the first chosen language; "ru_RU" for the automatic set and
// for a language outside the table.
std::string locale(const LanguageSet& languages);
// The language part of a locale identifier ("ru" for "ru_RU"); none when empty.
std::optional<std::string> languageCode(std::string_view locale);

// Where models are looked for, in order: the user's folder
// ("<support folder>/Models/pocketsphinx"), then the system's.
std::vector<std::filesystem::path> searchFolders();
std::vector<std::filesystem::path> searchFolders(const std::filesystem::path& supportFolder);
// The complete model of a locale in the first folder that has one; none
// when no folder has it or the locale is not in the table.
std::optional<PocketsphinxModel> find(
    std::string_view locale, const std::vector<std::filesystem::path>& folders = searchFolders());
// The model folder name of a locale ("en-us" for "en_US").
std::string folderName(std::string_view locale);
// What the user can do about a locale whose model is not installed: Debian
// packages the English model only, so for any other language the answer is
// another engine.
std::string installHint(std::string_view locale);

} // namespace SystemSpeechModels
} // namespace orvane
