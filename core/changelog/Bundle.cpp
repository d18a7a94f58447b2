/*
 * Picks, in the user's order, the user languages whose base code is among the available
 * localizations, or else only the development localization.
 */
#include "core/changelog/Bundle.h"

#include <algorithm>

namespace orvane {

std::vector<std::string> matchLocalizations(const std::vector<std::string>& userLanguages,
    const std::vector<std::string>& available, const std::string& development)
{
    std::vector<std::string> out;
    for (const auto& language : userLanguages) {
        // The base code ends at the first '-', '_', '.' or '@', so "en_GB.UTF-8" gives "en"; with
        // none of them, the whole string is kept.
        const std::string code = language.substr(0, language.find_first_of("-_.@"));
        // The user's full tag is kept, not its base code, and exact repeats are skipped.
        if (std::find(available.begin(), available.end(), code) != available.end()
            && std::find(out.begin(), out.end(), language) == out.end())
            out.push_back(language);
    }
    if (out.empty())
        out.push_back(development);
    return out;
}

} // namespace orvane
