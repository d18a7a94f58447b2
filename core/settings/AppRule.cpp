/*
 * Chooses a mode for the focused application or browser page from a list of AppRules. It also
 * provides the default rules and JSON conversion. resolve extracts a lowercased host with hostOf,
 * tries every host rule by exact or subdomain match, and only then tries exact bundle-id matches.
 * The hash combines all five fields.
 */
#include "core/settings/AppRule.h"

#include "core/common/HashCombine.h"
#include "core/common/TextServices.h"
#include "core/settings/Mode.h"
#include "core/settings/StoredJson.h"

namespace orvane {

namespace {

// The URL scheme grammar: a letter first, then letters, digits, "+", "-" or ".".
bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The host of an absolute address with an authority ("https://user@Host:8080/x"
// gives "Host"); absent when the address has none ("file:///x", "mailto:a@b",
// "example.com/x").
std::optional<std::string> hostOf(std::string_view url)
{
    // A missing colon or one at position 0 means there is no scheme, so there is no host.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(url[i], i == 0))
            return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);
    // The authority runs to the first "/", "?" or "#".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Cutting at the last "@" drops any user info, even one that itself contains "@".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host;
    // A bracketed IPv6 literal: "[::1]:80" gives "::1". A missing "]" gives nothing.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
    } else {
        // The port is dropped: "Host:8080" gives "Host".
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty())
        return std::nullopt;
    return std::string(host);
}

// A match is either an exact match or a subdomain at a dot boundary. "a.mail.google.com" matches
// "mail.google.com", while "xmail.google.com" does not.
bool hostMatches(const std::string& pageHost, const std::string& ruleHost)
{
    if (pageHost == ruleHost)
        return true;
    return pageHost.size() > ruleHost.size() && pageHost.ends_with(ruleHost)
        && pageHost[pageHost.size() - ruleHost.size() - 1] == '.';
}

} // namespace

const std::vector<AppRule>& AppRule::defaults()
{
    // The lambda runs once per process. Because ids come from Uuid::random, defaults from two runs
    // never compare equal.
    static const std::vector<AppRule> rules = [] {
        struct Row {
            const char* bundleID;
            const char* urlHost;
            const char* displayName;
            const Uuid& modeID;
        };
        // The ids are the stored ones; the Linux applications map onto them
        // through the platform's application ids.
        const Row rows[] = {
            {"com.tdesktop.Telegram", nullptr, "Telegram Desktop", Mode::messageID()},
            {"net.whatsapp.WhatsApp", nullptr, "WhatsApp", Mode::messageID()},
            {"com.tinyspeck.slackmacgap", nullptr, "Slack", Mode::messageID()},
            {"com.apple.mail", nullptr, "Почта (Thunderbird, Evolution)", Mode::emailID()},
            {nullptr, "mail.google.com", "Gmail", Mode::emailID()},
            {nullptr, "web.telegram.org", "Telegram Web", Mode::messageID()},
            {"com.microsoft.VSCode", nullptr, "VS Code", Mode::rawID()},
            {"com.todesktop.230313mzl4w4u92", nullptr, "Cursor", Mode::rawID()},
            {"com.apple.Terminal", nullptr, "Терминалы", Mode::rawID()},
        };
        std::vector<AppRule> out;
        for (const Row& row : rows) {
            // Null pointers become absent optionals, so each default rule carries either a bundle
            // id or a host, never both.
            out.push_back(AppRule{
                Uuid::random(),
                row.bundleID ? std::optional<std::string>(row.bundleID) : std::nullopt,
                row.urlHost ? std::optional<std::string>(row.urlHost) : std::nullopt,
                row.displayName,
                row.modeID,
            });
        }
        return out;
    }();
    return rules;
}

std::optional<Uuid> AppRule::resolve(
    std::span<const AppRule> rules, const std::optional<std::string>& bundleID, const std::optional<std::string>& url)
{
    // Host rules are tried only when the address yields a host; a "file:" or "mailto:" address
    // falls straight to the bundle-id rules.
    if (std::optional<std::string> host = url ? hostOf(*url) : std::nullopt) {
        const std::string pageHost = TextServices::lowercased(*host);
        for (const AppRule& rule : rules) {
            if (!rule.urlHost)
                continue;
            const std::string ruleHost = TextServices::lowercased(*rule.urlHost);
            // An empty rule host is skipped. Otherwise hostMatches would accept any page host
            // ending in ".".
            if (!ruleHost.empty() && hostMatches(pageHost, ruleHost))
                return rule.modeID;
        }
    }
    if (bundleID) {
        // Bundle ids are compared exactly, with letter case.
        for (const AppRule& rule : rules)
            if (rule.bundleID == *bundleID)
                return rule.modeID;
    }
    return std::nullopt;
}

json::Value AppRule::toJson() const
{
    json::Value object{
        {"id", StoredJson::fromUuid(id)},
        {"displayName", displayName},
        {"modeID", StoredJson::fromUuid(modeID)},
    };
    // Absent members are left out of the object rather than written as null.
    json::setOptional(object, "bundleID", bundleID);
    json::setOptional(object, "urlHost", urlHost);
    return object;
}

AppRule AppRule::fromJson(const json::Value& value)
{
    // Positional initialisation, so the order must follow the member order: id, bundleID, urlHost,
    // displayName, modeID.
    return AppRule{
        StoredJson::requireUuid(value, "id"),
        json::optionalString(value, "bundleID"),
        json::optionalString(value, "urlHost"),
        json::requireString(value, "displayName"),
        StoredJson::requireUuid(value, "modeID"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::AppRule>::operator()(const orvane::AppRule& rule) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, rule.id);
    orvane::hashCombine(seed, rule.bundleID);
    orvane::hashCombine(seed, rule.urlHost);
    orvane::hashCombine(seed, rule.displayName);
    orvane::hashCombine(seed, rule.modeID);
    return seed;
}
