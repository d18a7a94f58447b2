/*
 * Tests AppRule, which maps a bundle ID or a URL host to a mode UUID, covering the resolution
 * order and host matching, the nine built-in rules, strict JSON reading, and equality and hashing.
 * byBundle and byHost build rules with a random id and only one matching key set. The fixed modeA,
 * modeB and modeC let each case show which rule won. resolve takes the rule list, an optional
 * bundle ID and an optional URL, and returns the chosen mode or nullopt.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/common/OrvaneError.h"
#include "core/settings/AppRule.h"
#include "core/settings/Mode.h"

using namespace orvane;

namespace {

// These literals are upper case, and the JSON test reads modeA in lower case and expects it to be
// equal, which shows that parsing ignores letter case.
const Uuid modeA = *Uuid::parse("AAAAAAAA-0000-0000-0000-000000000000");
const Uuid modeB = *Uuid::parse("BBBBBBBB-0000-0000-0000-000000000000");
const Uuid modeC = *Uuid::parse("CCCCCCCC-0000-0000-0000-000000000000");

AppRule byBundle(std::string bundleID, const Uuid& mode)
{
    return AppRule{Uuid::random(), std::move(bundleID), std::nullopt, "app", mode};
}

AppRule byHost(std::string host, const Uuid& mode)
{
    return AppRule{Uuid::random(), std::nullopt, std::move(host), "site", mode};
}

} // namespace

TEST(AppRule, ResolvesByHostFirstThenByBundle)
{
    // The bundle rule comes first in the list, yet host rules are tried before any bundle rule, so
    // a URL on example.com opened in that browser resolves to modeB.
    const std::vector<AppRule> browserThenHost{byBundle("org.mozilla.firefox", modeA), byHost("example.com", modeB)};
    const std::vector<AppRule> upperHost{byHost("Docs.Example.COM", modeA), byBundle("org.gnome.Terminal", modeC)};
    AppRule emptyHost = byBundle("com.example.editor", modeC);
    emptyHost.urlHost = "";
    const std::vector<AppRule> withEmptyHost{emptyHost, byHost("example.com", modeB)};
    // example.com also matches mail.example.com as a subdomain, so for that URL the list order
    // decides, and the first host rule wins.
    const std::vector<AppRule> twoHosts{byHost("example.com", modeA), byHost("mail.example.com", modeB)};
    const AppRule neither{Uuid::random(), std::nullopt, std::nullopt, "nothing", modeA};
    const std::vector<AppRule> onlyNeither{neither};

    // rules is a reference, so the vectors above must outlive the cases array; they do, being
    // declared earlier in the same scope.
    struct Case {
        const char* label;
        const std::vector<AppRule>& rules;
        std::optional<std::string> bundleID;
        std::optional<std::string> url;
        std::optional<Uuid> expected;
    };
    const std::vector<AppRule> none;
    const Case cases[] = {
        {"exact host", browserThenHost, std::nullopt, "https://example.com/a", modeB},
        {"subdomain", browserThenHost, std::nullopt, "https://a.b.example.com/", modeB},
        {"subdomain in capitals", browserThenHost, std::nullopt, "HTTPS://WWW.EXAMPLE.COM/Path?q=1", modeB},
        {"host rule beats the browser rule before it", browserThenHost, "org.mozilla.firefox", "https://example.com",
            modeB},
        {"host merely ending with the rule's host", browserThenHost, "org.mozilla.firefox", "https://notexample.com",
            modeA},
        {"rule host followed by more labels", browserThenHost, "org.mozilla.firefox", "https://example.com.evil.net/",
            modeA},
        {"rule host only in the path", browserThenHost, std::nullopt, "https://other.org/example.com", std::nullopt},
        {"user, port and fragment around the host", browserThenHost, std::nullopt,
            "http://me:pw@mail.example.com:8443#top", modeB},
        {"rule host in capitals", upperHost, std::nullopt, "https://docs.example.com/", modeA},
        {"first matching host rule wins", twoHosts, std::nullopt, "https://mail.example.com/", modeA},
        {"empty host never matches by host", withEmptyHost, std::nullopt, "https://example.com", modeB},
        {"empty host still matches by bundle", withEmptyHost, "com.example.editor", "https://other.org", modeC},
        {"bundle letter case counts", browserThenHost, "org.Mozilla.Firefox", std::nullopt, std::nullopt},
        {"file address goes by bundle only", browserThenHost, "org.mozilla.firefox", "file:///home/u/example.com",
            modeA},
        {"address without a scheme has no host", browserThenHost, std::nullopt, "example.com/x", std::nullopt},
        {"mail address has no host", browserThenHost, std::nullopt, "mailto:me@example.com", std::nullopt},
        {"no bundle, no URL", browserThenHost, std::nullopt, std::nullopt, std::nullopt},
        {"empty rule list", none, "org.mozilla.firefox", "https://example.com", std::nullopt},
        {"rule with neither never matches", onlyNeither, "", "https://example.com", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppRule::resolve(c.rules, c.bundleID, c.url), c.expected) << c.label;
}

TEST(AppRule, DefaultsAreTheNineBuiltInRules)
{
    const auto& defaults = AppRule::defaults();
    struct Row {
        std::optional<std::string> bundleID;
        std::optional<std::string> urlHost;
        std::string displayName;
        Uuid modeID;
    };
    const Row rows[] = {
        {"com.tdesktop.Telegram", std::nullopt, "Telegram Desktop", Mode::messageID()},
        {"net.whatsapp.WhatsApp", std::nullopt, "WhatsApp", Mode::messageID()},
        {"com.tinyspeck.slackmacgap", std::nullopt, "Slack", Mode::messageID()},
        {"com.apple.mail", std::nullopt, "Почта (Thunderbird, Evolution)", Mode::emailID()},
        {std::nullopt, "mail.google.com", "Gmail", Mode::emailID()},
        {std::nullopt, "web.telegram.org", "Telegram Web", Mode::messageID()},
        {"com.microsoft.VSCode", std::nullopt, "VS Code", Mode::rawID()},
        {"com.todesktop.230313mzl4w4u92", std::nullopt, "Cursor", Mode::rawID()},
        {"com.apple.Terminal", std::nullopt, "Терминалы", Mode::rawID()},
    };
    ASSERT_EQ(defaults.size(), std::size(rows));
    // Every one of the nine default ids must be distinct.
    std::unordered_set<Uuid> ids;
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(defaults[i].bundleID, rows[i].bundleID) << i;
        EXPECT_EQ(defaults[i].urlHost, rows[i].urlHost) << i;
        EXPECT_EQ(defaults[i].displayName, rows[i].displayName) << i;
        EXPECT_EQ(defaults[i].modeID, rows[i].modeID) << i;
        ids.insert(defaults[i].id);
    }
    EXPECT_EQ(ids.size(), defaults.size());
    // The same ids for the whole run: a later call gives what a copy of the first holds.
    const std::vector<AppRule> firstCall = defaults;
    EXPECT_EQ(AppRule::defaults(), firstCall);

    EXPECT_EQ(AppRule::resolve(defaults, "com.apple.Terminal", std::nullopt), Mode::rawID());
    EXPECT_EQ(AppRule::resolve(defaults, "net.whatsapp.WhatsApp", std::nullopt), Mode::messageID());
    // A host rule beats the editor's own bundle rule, so this URL gives the email mode, not the
    // raw one.
    EXPECT_EQ(AppRule::resolve(defaults, "com.microsoft.VSCode", "https://mail.google.com/mail/u/0/"), Mode::emailID());
    EXPECT_EQ(AppRule::resolve(defaults, std::nullopt, "https://web.telegram.org/k/"), Mode::messageID());
}

TEST(AppRuleJson, WritesPresentKeysAndReadsStrictly)
{
    // The absent bundleID is left out of the written JSON rather than written as null.
    const AppRule rule{
        *Uuid::parse("11111111-2222-3333-4444-555555555555"), std::nullopt, "example.com", "Пример", Mode::emailID()};
    EXPECT_EQ(rule.toJson(), json::parse(R"({"id":"11111111-2222-3333-4444-555555555555","urlHost":"example.com",
        "displayName":"Пример","modeID":"00000000-0000-0000-0000-000000000003"})"));
    EXPECT_EQ(AppRule::fromJson(rule.toJson()), rule);
    for (const AppRule& r : AppRule::defaults())
        EXPECT_EQ(AppRule::fromJson(json::parse(json::dump(r.toJson()))), r);

    // Null optionals, neither optional, unknown keys and lower-case ids all read.
    const AppRule read = AppRule::fromJson(json::parse(R"({"id":"11111111-2222-3333-4444-555555555555",
        "bundleID":null,"displayName":"x","modeID":"aaaaaaaa-0000-0000-0000-000000000000","enabled":true})"));
    EXPECT_EQ(read.bundleID, std::nullopt);
    EXPECT_EQ(read.urlHost, std::nullopt);
    EXPECT_EQ(read.modeID, modeA);
    // With neither key set, the rule that was read matches nothing, even the bundle "x".
    EXPECT_EQ(AppRule::resolve(std::vector{read}, "x", "https://x"), std::nullopt);

    const json::Value good = rule.toJson();
    // Removing id, displayName or modeID must make reading fail. So must a truncated UUID, a
    // number for modeID, a boolean for the name, or an optional of the wrong type.
    const std::pair<const char*, json::Value> bad[] = {
        {"id", nullptr},
        {"displayName", nullptr},
        {"modeID", nullptr},
        {"id", "11111111-2222-3333-4444"},
        {"modeID", 4},
        {"displayName", false},
        {"bundleID", 1},
        {"urlHost", json::Value::array()},
    };
    for (const auto& [key, value] : bad) {
        json::Value broken = good;
        // In this table null stands for a removed key, because a null optional was just shown to
        // read without error.
        if (value.is_null())
            broken.erase(key);
        else
            broken[key] = value;
        EXPECT_THROW(AppRule::fromJson(broken), OrvaneError) << key << " = " << value.dump();
    }
}

TEST(AppRule, EqualityAndHashingCoverAllFields)
{
    // Equal rules must hash alike; unequal rules are checked only with !=, since their hashes may
    // collide.
    const AppRule rule{Uuid::random(), "b", "h", "n", modeA};
    AppRule other = rule;
    EXPECT_EQ(other, rule);
    EXPECT_EQ(std::hash<AppRule>{}(other), std::hash<AppRule>{}(rule));
    other.urlHost.reset();
    EXPECT_NE(other, rule);
    other = rule;
    other.modeID = modeB;
    EXPECT_NE(other, rule);
}
