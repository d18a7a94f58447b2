#include "core/queries/URLCommand.h"

#include <array>
#include <utility>
#include <vector>

#include "core/common/PercentDecoding.h"
#include "core/common/TextServices.h"

namespace orvane {

namespace {

// A URL cut into the parts the commands read. Values stay percent-encoded
// until they are read, so that an encoded "/" never splits a path segment.
struct URLParts {
    std::string_view scheme;
    std::string_view host; // empty when the URL has no authority
    std::string_view path;
    std::optional<std::string_view> query;
};

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Control characters never stand in a URL, and every "%" must begin an escape
// of two hexadecimal digits. Spaces and other characters outside the URL
// character set are taken as if they were escaped, as system URL parsers do;
// text that is not valid UTF-8 is not a URL.
bool isWellFormed(std::string_view url)
{
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == '%'
            && (i + 2 >= url.size() || PercentDecoding::hexDigitValue(url[i + 1]) < 0
                || PercentDecoding::hexDigitValue(url[i + 2]) < 0))
            return false;
    }
    return TextServices::isValidUtf8(url);
}

// The percent-decoded text; absent when the bytes it stands for are not UTF-8.
std::optional<std::string> decoded(std::string_view text)
{
    std::string out = PercentDecoding::decoded(text);
    if (!TextServices::isValidUtf8(out))
        return std::nullopt;
    return out;
}

// The host of an authority: the user information before the last "@" and the
// port after the host are left out. A port must be digits only.
std::optional<std::string_view> hostOf(std::string_view authority)
{
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::size_t hostEnd = 0;
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos)
            return std::nullopt;
        ++hostEnd;
    } else {
        hostEnd = std::min(authority.find(':'), authority.size());
    }
    std::string_view rest = authority.substr(hostEnd);
    if (!rest.empty()) {
        if (rest.front() != ':')
            return std::nullopt;
        for (char c : rest.substr(1))
            if (!isDigit(c))
                return std::nullopt;
    }
    return authority.substr(0, hostEnd);
}

std::optional<URLParts> split(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url.front()))
        return std::nullopt;
    URLParts parts;
    parts.scheme = url.substr(0, colon);
    for (char c : parts.scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;

    std::string_view rest = url.substr(colon + 1);
    if (auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        auto host = hostOf(rest.substr(0, slash));
        if (!host)
            return std::nullopt;
        parts.host = *host;
        rest.remove_prefix(slash);
    }
    parts.path = rest;
    return parts;
}

// The host followed by the path's segments, decoded and in lower case, empty
// ones dropped.
std::optional<std::vector<std::string>> segmentsOf(const URLParts& parts)
{
    std::vector<std::string> segments;
    auto add = [&segments](std::string_view raw) {
        auto text = decoded(raw);
        if (!text)
            return false;
        std::string lower = TextServices::lowercased(*text);
        if (!lower.empty())
            segments.push_back(std::move(lower));
        return true;
    };
    if (!add(parts.host))
        return std::nullopt;
    std::string_view path = parts.path;
    while (true) {
        const std::size_t slash = path.find('/');
        if (!add(path.substr(0, slash)))
            return std::nullopt;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// The value of the first query item named "mode" in any case, trimmed of
// spaces and tabs; absent when there is no such item, it has no value or the
// value is blank. The outer optional is absent when the query cannot be read.
std::optional<std::optional<std::string>> modeOf(const URLParts& parts)
{
    if (!parts.query)
        return std::optional<std::string>();
    std::string_view query = *parts.query;
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const std::size_t equals = item.find('=');
        auto name = decoded(item.substr(0, equals));
        if (!name)
            return std::nullopt;
        if (TextServices::lowercased(*name) == "mode") {
            if (equals == std::string_view::npos)
                return std::optional<std::string>();
            auto value = decoded(item.substr(equals + 1));
            if (!value)
                return std::nullopt;
            std::string mode = TextServices::trimmedSpaces(*value);
            if (mode.empty())
                return std::optional<std::string>();
            return std::optional<std::string>(std::move(mode));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return std::optional<std::string>();
}

} // namespace

std::optional<URLCommand> URLCommand::parse(std::string_view url)
{
    if (!isWellFormed(url))
        return std::nullopt;
    const auto parts = split(url);
    if (!parts || TextServices::lowercased(parts->scheme) != scheme)
        return std::nullopt;
    const auto segments = segmentsOf(*parts);
    if (!segments)
        return std::nullopt;

    using Words = std::vector<std::string>;
    const Words& words = *segments;
    if (words == Words{"record"} || words == Words{"record", "start"}) {
        auto mode = modeOf(*parts);
        if (!mode)
            return std::nullopt;
        return words.size() == 1 ? toggle(std::move(*mode)) : start(std::move(*mode));
    }
    if (words == Words{"record", "stop"})
        return stop();
    if (words == Words{"pause"})
        return pause();
    if (words == Words{"cancel"})
        return cancel();
    if (words == Words{"settings"})
        return settings();
    return std::nullopt;
}

} // namespace orvane
