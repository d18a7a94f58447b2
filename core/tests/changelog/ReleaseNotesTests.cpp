/*
 * Pins how ReleaseNotes renders parsed changelog releases. html prefixes the fixed htmlHead, then
 * writes an h2 per release and an h3 plus list per section, escaping every text before
 * inlineMarkup turns ** and backtick pairs into b and code tags. text gives a plain bulleted form
 * with neither escaping nor markup. The boolean argument picks English labels when true and
 * Russian ones when false. The tests cover exact output, hostile input and the pairing rules of
 * the inline markup.
 */
#include "core/changelog/ReleaseNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace orvane {
namespace {

using Release = Changelog::Release;
using Section = Changelog::Section;

// Every expected html string starts with this copy of the head, and the hostile test skips exactly
// its length before scanning.
const std::string head(ReleaseNotes::htmlHead);

TEST(ReleaseNotes, HeadIsFixed)
{
    // The exact size and both ends fix the head's content, so any style change to it must update
    // these values.
    EXPECT_EQ(ReleaseNotes::htmlHead.size(), 321u);
    EXPECT_TRUE(ReleaseNotes::htmlHead.starts_with("<!doctype html><meta charset=\"utf-8\"><style>body{font:13px"));
    EXPECT_TRUE(ReleaseNotes::htmlHead.ends_with("li{margin:2px 0}</style>"));
    EXPECT_EQ(ReleaseNotes::html({}, false), head);
    EXPECT_EQ(ReleaseNotes::html({}, true), head);
}

TEST(ReleaseNotes, HtmlOfReleases)
{
    // A missing version prints as a dash and a missing date drops the " · date" suffix. A release
    // with no sections yields only its h2.
    const std::vector<Release> releases{
        {"1.2", "2025-03-01", {{"Добавлено", {"a < b & **c**", "`x<y`"}}, {"Исправлено", {"plain"}}}},
        {std::nullopt, std::nullopt, {{"Изменения", {"soon"}}}},
        {"1.0", std::nullopt, {}},
    };
    EXPECT_EQ(ReleaseNotes::html(releases, false),
        head
            + "<h2>Версия 1.2 · 2025-03-01</h2><h3>Добавлено</h3><ul><li>a &lt; b &amp; <b>c</b></li>"
              "<li><code>x&lt;y</code></li></ul><h3>Исправлено</h3><ul><li>plain</li></ul>"
              "<h2>Версия —</h2><h3>Изменения</h3><ul><li>soon</li></ul>"
              "<h2>Версия 1.0</h2>");
    EXPECT_EQ(ReleaseNotes::html({releases[2]}, true), head + "<h2>Version 1.0</h2>");
}

TEST(ReleaseNotes, EscapesEveryText)
{
    const std::vector<Release> releases{{"<1>", "&d\"'", {{"<h1>\"t\"</h1>", {"<script>alert('x')</script>"}}}}};
    EXPECT_EQ(ReleaseNotes::html(releases, true),
        head
            + "<h2>Version &lt;1&gt; · &amp;d\"'</h2><h3>&lt;h1&gt;\"t\"&lt;/h1&gt;</h3><ul>"
              "<li>&lt;script&gt;alert('x')&lt;/script&gt;</li></ul>");
}

TEST(ReleaseNotes, InlineMarkup)
{
    struct Case {
        const char* item;
        const char* html;
    };
    // Pairs match left to right and need non-empty content: "****" stays literal, but "*****"
    // opens at the first two, takes one asterisk and closes at the next two. An unmatched marker
    // stays as text, as the trailing ** in the fifth case shows. Bold does not span the newline;
    // likewise, in the case after it the first ** finds no closer and stays literal, and the
    // middle pair wraps the space. The "&amp;" case shows inlineMarkup does not escape, so html
    // must escape first.
    const Case cases[] = {
        {"**a** and **b**", "<b>a</b> and <b>b</b>"},
        {"unbalanced **bold", "unbalanced **bold"},
        {"****", "****"},
        {"*****", "<b>*</b>"},
        {"** x ** y **", "<b> x </b> y **"},
        {"`a` `b`", "<code>a</code> <code>b</code>"},
        {"``", "``"},
        {"```", "<code>`</code>"},
        {"lone ` mark", "lone ` mark"},
        {"**`code`**", "<b><code>code</code></b>"},
        {"`**not bold inside code**`", "<code><b>not bold inside code</b></code>"},
        {"**line\nbreak**", "**line\nbreak**"},
        {"**a\xE2\x80\xA8"
         "b** **c**",
            "**a\xE2\x80\xA8"
            "b<b> </b>c**"},
        {"**Ж**", "<b>Ж</b>"},
        {"a &amp; **b**", "a &amp; <b>b</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseNotes::inlineMarkup(c.item), c.html) << c.item;
}

TEST(ReleaseNotes, Text)
{
    const std::vector<Release> releases{
        {"1.2", "2025-03-01", {{"Добавлено", {"a < b & **c**", "d"}}, {"Исправлено", {"e"}}}},
        {std::nullopt, std::nullopt, {{"Изменения", {"soon"}}}},
        {"1.0", std::nullopt, {}},
    };
    EXPECT_EQ(ReleaseNotes::text(releases, false),
        "Версия 1.2 · 2025-03-01\nДобавлено:\n• a < b & **c**\n• d\nИсправлено:\n• e\n\n"
        "Версия —\nИзменения:\n• soon\n\nВерсия 1.0");
    EXPECT_EQ(ReleaseNotes::text({releases[2]}, true), "Version 1.0");
    EXPECT_EQ(ReleaseNotes::text({}, false), "");
}

TEST(ReleaseNotes, HostileItemsStayEscaped)
{
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "**<b>`[<i>";
    const std::string invalid = "\xFF<\xC0\x80>\xED\xA0\x80";
    const std::string stars(1 << 20, '*');
    const std::vector<Release> releases{{"1.0", std::nullopt, {{"S", {nested, invalid, stars}}}}};
    const auto html = ReleaseNotes::html(releases, false);

    // Every angle bracket after the head belongs to one of the renderer's own tags.
    const std::string_view tags[]
        = {"<h2>", "</h2>", "<h3>", "</h3>", "<ul>", "</ul>", "<li>", "</li>", "<b>", "</b>", "<code>", "</code>"};
    const std::string_view body = std::string_view(html).substr(head.size());
    std::size_t stray = 0;
    // Walks the body byte by byte. At each < or > it checks whether a known tag starts there and
    // jumps past the whole tag, so a tag's own closing > is never counted; anything else counts as
    // stray.
    for (std::size_t at = 0; at < body.size();) {
        if (body[at] != '<' && body[at] != '>') {
            ++at;
            continue;
        }
        const auto tag
            = std::find_if(std::begin(tags), std::end(tags), [&](auto t) { return body.substr(at).starts_with(t); });
        if (tag == std::end(tags)) {
            ++stray;
            ++at;
        } else {
            at += tag->size();
        }
    }
    EXPECT_EQ(stray, 0u);

    EXPECT_NE(html.find("<li>\xEF\xBF\xBD&lt;\xEF\xBF\xBD\xEF\xBF\xBD&gt;\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</li>"),
        std::string::npos)
        << "ill-formed UTF-8 becomes replacement characters";
    // 2^20 asterisks pair off five at a time into one-asterisk bold elements; one is left.
    EXPECT_TRUE(html.ends_with("<b>*</b><b>*</b>*</li></ul>"));
}

} // namespace
} // namespace orvane
