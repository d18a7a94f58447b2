/*
 * Fits a user's LanguageSet to one engine. normalized filters and reduces the set, and uses
 * preferred when the engine cannot detect the language and nothing usable is left.
 */
#include "core/engine/LanguageSupport.h"

#include <algorithm>

#include "core/common/SystemLocale.h"

namespace orvane {

LanguageSet LanguageSupport::normalized(const LanguageSet& set) const
{
    std::vector<std::string> kept;
    for (const auto& code : set.codes)
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            kept.push_back(code);
    // Example: the engine accepts en and de, one at a time, and the set is ru, de, en. Filtering
    // gives de, en, which becomes de, or empty when the engine detects and severalBecomes is
    // automatic.
    if (!several && kept.size() >= 2) {
        if (severalBecomes == SeveralBecomes::automatic && detects)
            kept.clear();
        else
            kept.resize(1);
    }
    if (kept.empty() && !detects)
        kept.push_back(preferred());
    return LanguageSet(std::move(kept));
}

std::string LanguageSupport::preferred() const
{
    if (auto current = SystemLocale::current().languageCode)
        if (std::find(codes.begin(), codes.end(), *current) != codes.end())
            return *current;
    if (!codes.empty())
        return codes.front();
    return "en";
}

} // namespace orvane
