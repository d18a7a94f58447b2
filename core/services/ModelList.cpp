/*
 * Filters a fetched list of model ids by the spec's word lists and returns them in code-point
 * order.
 */
#include "core/services/ModelList.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane {

std::vector<std::string> ModelListSpec::filter(const std::vector<std::string>& ids) const
{
    std::vector<std::string> kept;
    for (const std::string& id : ids) {
        const std::string lower = TextServices::lowercased(id);
        auto contains = [&lower](const std::string& word) { return lower.find(word) != std::string::npos; };
        // An empty include list keeps every id. Exclude is checked afterwards, so an id containing
        // both "transcribe" and "diarize" is dropped. The words are matched against the
        // lower-cased id, so they must be lower-case themselves.
        if (!include.empty() && std::none_of(include.begin(), include.end(), contains))
            continue;
        if (std::any_of(exclude.begin(), exclude.end(), contains))
            continue;
        kept.push_back(id);
    }
    // Byte order of UTF-8 is code-point order.
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace orvane
