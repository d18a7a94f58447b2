/*
 * Turns the typed text into a site rule's host by cleaning it (trimmed, lower-cased, schemes
 * stripped, cut at the first slash) and then sorting it into empty, refused or an accepted host.
 */
#include "app/settings/modes/logic/SiteHost.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane::modes {

namespace {

// Unicode's White_Space characters; all of them lie in the basic plane.
bool isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void removeAll(std::string& text, std::string_view piece)
{
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

} // namespace

SiteHost SiteHost::of(std::string_view typed)
{
    std::string text = TextServices::lowercased(TextServices::trimmed(typed));
    removeAll(text, "https://");
    removeAll(text, "http://");
    // With no slash, find gives npos and substr(0, npos) keeps the whole text.
    text = text.substr(0, text.find('/'));
    if (text.empty())
        return {Outcome::empty, {}};
    // White space is tested on UTF-16 units so that characters beyond ASCII, such as 0xA0 or
    // 0x3000, are each seen as one unit.
    const std::u16string units = TextServices::toUtf16(text);
    const bool unmatchable = std::any_of(units.begin(), units.end(), isWhiteSpace)
        || text.find_first_of("?#:") != std::string::npos;
    if (unmatchable)
        return {Outcome::refused, text};
    return {Outcome::host, text};
}

} // namespace orvane::modes
