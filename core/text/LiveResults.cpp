/*
 * Joins live parts with one space between non-empty ones; {"", "a", "", "b"} gives "a b", with no
 * doubled or edge spaces.
 */
#include "core/text/LiveResults.h"

namespace orvane {

std::string joinNonEmpty(const std::vector<std::string_view>& texts)
{
    std::string joined;
    for (std::string_view text : texts) {
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += text;
    }
    return joined;
}

std::string PartialTranscript::text() const
{
    return joinNonEmpty({settled, volatileText});
}

} // namespace orvane
