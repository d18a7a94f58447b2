/*
 * Reads and extends URLs held as plain text. host has libcurl's URL API decide whether the text
 * parses and has a host, then returns the host as the text spells it, using curl's own form only
 * when the text scan finds nothing. appendingPath and withQuery build new strings without parsing.
 * withQuery passes every name and value through percentEncoded, so each item stays one name=value
 * pair.
 */
#include "core/http/URL.h"

#include <memory>

#include <curl/curl.h>

namespace orvane::URL {

namespace {

// The host between "://" and the port, path, query or fragment, without any
// user information; an IPv6 host keeps its brackets.
std::optional<std::string> writtenHost(std::string_view url)
{
    // Without "://" no authority is read from the text, so a URL such as "mailto:a@b" gives no
    // written host.
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Only the text after the last "@" is kept, so "a@b@host" leaves "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host;
    // A bracketed IPv6 literal holds colons, so the port cannot be cut at the first ":";
    // "[::1]:80" gives "[::1]".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty())
        return std::nullopt;
    return std::string(host);
}

} // namespace

std::optional<std::string> host(std::string_view url)
{
    // The deleter frees the curl handle on every return path below.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle)
        return std::nullopt;
    const std::string text(url);
    // CURLU_NON_SUPPORT_SCHEME lets curl accept schemes it has no protocol for, so the
    // application's own schemes still parse.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* part = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK || !part)
        return std::nullopt;
    // curl allocated the part; it is copied before curl_free releases it.
    std::string result(part);
    curl_free(part);
    if (result.empty())
        return std::nullopt;
    // curl rewrites some hosts ("127.1" and "0x7f000001" both become
    // "127.0.0.1"); callers compare the host as written, so read it from the text.
    if (std::optional<std::string> written = writtenHost(url))
        return written;
    // Curl's form of the host is used only when curl found a host but the text scan did not.
    return result;
}

std::string appendingPath(std::string_view base, std::string_view component)
{
    std::string result(base);
    // An empty base becomes "/", and a base that already ends in "/" gets no second one.
    if (result.empty() || result.back() != '/')
        result += '/';
    // Every leading slash of the component goes, so "a/" with "//b" gives "a/b"; trailing slashes
    // are kept.
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    result += component;
    return result;
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Bytes are read as unsigned so that values of 0x80 and above index the table; "é" in UTF-8
    // (C3 A9) becomes "%C3%A9", and a space becomes "%20", never "+".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string withQuery(std::string_view url, const std::vector<QueryItem>& items)
{
    std::string result(url);
    // With no items the URL comes back unchanged, with no "?" added.
    if (items.empty())
        return result;
    // A URL that already has a "?" gets its items after "&": "a?x=1" with ("y", "2") gives
    // "a?x=1&y=2".
    char separator = result.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : items) {
        result += separator;
        result += percentEncoded(name);
        result += '=';
        result += percentEncoded(value);
        separator = '&';
    }
    return result;
}

} // namespace orvane::URL
