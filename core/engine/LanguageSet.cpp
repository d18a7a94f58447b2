/*
 * Defaults and conversions for LanguageSet. fromSystem builds a first-launch set from the system's
 * locale strings. fromJson accepts both the array form that toJson writes and the older
 * single-name strings.
 */
#include "core/engine/LanguageSet.h"

#include <algorithm>

#include "core/common/OrvaneError.h"

namespace orvane {

const std::vector<std::string>& LanguageSet::known()
{
    static const std::vector<std::string> codes{"ru", "en", "uk", "es", "de", "fr", "it", "pt", "pl", "tr", "zh", "ja"};
    return codes;
}

std::optional<std::string> LanguageSet::primaryCode() const
{
    if (codes.empty())
        return std::nullopt;
    return codes.front();
}

std::vector<std::string> LanguageSet::fillerCodes() const
{
    if (codes.empty())
        return {"ru", "en"};
    return codes;
}

LanguageSet LanguageSet::fromSystem(const std::vector<std::string>& preferredLanguages)
{
    std::vector<std::string> found;
    for (const auto& entry : preferredLanguages) {
        std::string code = entry;
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
        // Each entry is lower-cased and cut at the first '-' or '_', so "pt_BR" becomes "pt". Only
        // known codes are kept, each once.
        code = code.substr(0, code.find_first_of("-_"));
        const auto& k = known();
        if (std::find(k.begin(), k.end(), code) != k.end()
            && std::find(found.begin(), found.end(), code) == found.end())
            found.push_back(code);
    }
    // Example: "ru-RU", "en-US", "de" give ru, en, de, which is cut to ru, en. "de-DE" alone
    // becomes de, en.
    if (found.size() >= 3)
        found.resize(2);
    if (found.size() == 1 && found.front() != "en")
        found.push_back("en");
    return LanguageSet(std::move(found));
}

json::Value LanguageSet::toJson() const
{
    json::Value array = json::Value::array();
    for (const auto& code : codes)
        array.push_back(code);
    return array;
}

LanguageSet LanguageSet::fromJson(const json::Value& value)
{
    // Codes in an array are taken as given and not checked against known(). An empty array means
    // automatic. An array with any non-string falls through to the string check and throws.
    if (value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); }))
        return LanguageSet(value.get<std::vector<std::string>>());
    if (!value.is_string())
        throw OrvaneError::badResponse("wrong type: language (expected string)");
    const std::string text = value.get<std::string>();
    if (text == "russian")
        return russian();
    if (text == "english")
        return english();
    if (text == "russianEnglish")
        return russianEnglish();
    // Any other string, an unknown name included, reads as automatic.
    return automatic();
}

} // namespace orvane
