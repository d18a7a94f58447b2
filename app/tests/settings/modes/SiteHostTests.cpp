// What the add-site field makes of typed text.

#include <gtest/gtest.h>

#include "app/settings/modes/logic/SiteHost.h"

namespace orvane::modes {
namespace {

using O = SiteHost::Outcome;

// Feeds typed text to SiteHost::of and checks both the outcome and the host string it returns.
// Accepted text is trimmed and lowercased, and loses any http or https scheme, even one that
// follows a label, as well as everything from the first slash. Text with nothing left is empty. A
// port, another scheme, a query, a fragment or inner whitespace is refused, and the text up to the
// first slash is still returned as the host.
TEST(SiteHost, TypedTextBecomesAHostOrIsRefused)
{
    struct Case {
        std::string typed;
        O outcome;
        std::string host;
    };
    const std::vector<Case> cases{
        {"  HTTPS://Mail.Example.COM/inbox?x=1 ", O::host, "mail.example.com"},
        {"\tmail.example.com\n", O::host, "mail.example.com"},
        {"\r\n  example.org \n\n", O::host, "example.org"},
        {"mail.http://example.org/x", O::host, "mail.example.org"},
        {"a.https://b.org", O::host, "a.b.org"},
        {"http://https://x.org", O::host, "x.org"},
        {"deep.sub.example.org/path", O::host, "deep.sub.example.org"},
        {"Почта.рф", O::host, "почта.рф"},
        {"https://", O::empty, ""},
        {"   ", O::empty, ""},
        {"\n\n", O::empty, ""},
        {"/path", O::empty, ""},
        // Hosts that no page's host can ever equal.
        {"example.org:8080/x", O::refused, "example.org:8080"},
        {"ftp://example.org", O::refused, "ftp:"},
        {"mailto:me@example.org", O::refused, "mailto:me@example.org"},
        {"example.org?q=1", O::refused, "example.org?q=1"},
        {"example.org#top", O::refused, "example.org#top"},
        {"exa mple.org", O::refused, "exa mple.org"},
        {"example\n.org", O::refused, "example\n.org"},
        {"exa\u00a0mple.org", O::refused, "exa\u00a0mple.org"},
    };
    // Each failure prints its typed text, because several cases differ only in their whitespace.
    for (const auto& c : cases) {
        const SiteHost site = SiteHost::of(c.typed);
        EXPECT_EQ(site.outcome, c.outcome) << c.typed;
        EXPECT_EQ(site.host, c.host) << c.typed;
    }
}

} // namespace
} // namespace orvane::modes
