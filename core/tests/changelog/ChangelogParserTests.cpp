/*
 * Tests Changelog::parse, which turns changelog text into releases, each with an optional version
 * and date and titled sections of items. It also covers the release-header parser, the lookups
 * over parsed releases, and Changelog::bundled, which picks and parses a file from a bundle by the
 * user's preferred localizations. Most tests render the parsed result with picture() and compare
 * strings, so section order, item order and item text are all checked at once.
 */
#include "core/changelog/Bundle.h"
#include "core/changelog/Changelog.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A compact picture of a changelog: "1.0@2025-01-02{Title[a|b],Other[c]} ~{…}",
// "~" for an unreleased block.
std::string picture(const Changelog& changelog)
{
    // Releases are joined by one space, sections by commas and items by "|". A release with no
    // version prints "~", so "~{Изменения[soon]}" is an unreleased block with one item in the
    // default section.
    std::string out;
    for (const auto& r : changelog.releases) {
        if (!out.empty())
            out += ' ';
        out += r.version.value_or("~");
        if (r.date)
            out += "@" + *r.date;
        out += '{';
        for (std::size_t s = 0; s < r.sections.size(); ++s) {
            if (s > 0)
                out += ',';
            out += r.sections[s].title + "[";
            for (std::size_t i = 0; i < r.sections[s].items.size(); ++i)
                out += (i > 0 ? "|" : "") + r.sections[s].items[i];
            out += ']';
        }
        out += '}';
    }
    return out;
}

struct ParseCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(ChangelogParse, BlockStructure)
{
    // The rows pin down the parser's rules. A line indented with plain spaces continues the
    // preceding item and joins it after one space; a tab or another space character does not.
    // Items before any section go to the default section "Изменения", which merges with an
    // explicit section of that name. Sections left without items disappear, and headers may be
    // indented.
    const ParseCase cases[] = {
        {"empty text", "", ""},
        {"only blank lines", "\n\n  \n", ""},
        {"items before the first release are dropped", "- a\n* b\n## 1.0\n- c", "1.0{Изменения[c]}"},
        {"a section before the first release is dropped", "### Добавлено\n- a\n## 1.0\n", "1.0{}"},
        {"release followed by a release keeps no sections", "## 1.0\n## 0.9\n- x", "1.0{} 0.9{Изменения[x]}"},
        {"section without items leaves nothing", "## 1.0\n### Добавлено\n### Исправлено\n- x\n### Удалено\n## 0.9",
            "1.0{Исправлено[x]} 0.9{}"},
        {"equal section titles merge in order", "## 1.0\n### Исправлено\n- a\n### Добавлено\n- b\n### Исправлено\n- c",
            "1.0{Исправлено[a|c],Добавлено[b]}"},
        {"items before a section header go to the default section, merged with an explicit one",
            "## 1.0\n- a\n### Добавлено\n- b\n### Изменения\n- c", "1.0{Изменения[a|c],Добавлено[b]}"},
        {"continuation right after a section header is dropped", "## 1.0\n### A\n  lost\n- a", "1.0{A[a]}"},
        {"continuation joins with one space", "## 1.0\n- first\n   second part\n  third",
            "1.0{Изменения[first second part third]}"},
        {"continuation before any release is dropped", "  lost\n## 1.0\n- a", "1.0{Изменения[a]}"},
        {"tab-indented line is no continuation", "## 1.0\n- first\n\tsecond", "1.0{Изменения[first]}"},
        {"two-space-indented item is a new item", "## 1.0\n- a\n  - b\n  * c", "1.0{Изменения[a|b|c]}"},
        {"indented headers count", "  ## 1.1\n\t### Добавлено\n   - a", "1.1{Добавлено[a]}"},
        {"inline mark-up stays verbatim", "## 1.0\n- **bold** and `code`", "1.0{Изменения[**bold** and `code`]}"},
        {"ignored lines", "## 1.0\n- a\n# Title\n#### deep\n##x\n---\nplain text\n- \n## \n### \n-\n* \n- b",
            "1.0{Изменения[a|b]}"},
        {"a plain line does not end the item it follows", "## 1.0\n- a\nplain\n  more", "1.0{Изменения[a more]}"},
        {"section title is trimmed", "## 1.0\n###   Добавлено \t\n- a", "1.0{Добавлено[a]}"},
        {"unreleased block at the top", "## [Не выпущено]\n- soon\n## [1.0] - 2025-01-02\n### Добавлено\n- a",
            "~{Изменения[soon]} 1.0@2025-01-02{Добавлено[a]}"},
        {"every line break splits", "## 1.0\xE2\x80\xA8- a\xE2\x80\xA9- b\xC2\x85- c\r\n- d\v- e\f- f\r- g\n- h",
            "1.0{Изменения[a|b|c|d|e|f|g|h]}"},
        {"Unicode spaces are trimmed", "\xC2\xA0## 1.0\xE3\x80\x80\n\xE2\x80\x83- a\xC2\xA0", "1.0{Изменения[a]}"},
        {"only two plain spaces make a continuation", "## 1.0\n- a\n\xC2\xA0\xC2\xA0no\n \xC2\xA0no",
            "1.0{Изменения[a]}"},
        {"a combining mark after a marker makes it no marker", "## 1.0\n- a\n- \xCC\x81x\n## \xCC\x81 2.0",
            "1.0{Изменения[a]}"},
        {"ill-formed UTF-8 reads as replacement characters", "## 1.0\n- a\xFF\xC0z",
            "1.0{Изменения[a\xEF\xBF\xBD\xEF\xBF\xBDz]}"},
        {"NUL bytes are kept as text", std::string("## 1.0\n- a") + '\0' + "b",
            std::string("1.0{Изменения[a") + '\0' + "b]}"},
    };
    // Every row parses as a non-English file, so the default section is "Изменения".
    for (const auto& c : cases)
        EXPECT_EQ(picture(Changelog::parse(c.text, false)), c.expected) << c.name;
}

TEST(ChangelogParse, EnglishFileUsesEnglishDefaultSection)
{
    // With the English flag the default section is "Changes". Untitled items merge into an
    // explicit Changes section, while a section titled "Изменения" stays separate.
    const auto changelog = Changelog::parse("## 1.0\n- a\n### Changes\n- b\n### Изменения\n- c", true);
    EXPECT_TRUE(changelog.isEnglish);
    EXPECT_EQ(picture(changelog), "1.0{Changes[a|b],Изменения[c]}");
    EXPECT_FALSE(Changelog::parse("", false).isEnglish);
}

TEST(ChangelogParse, ReleaseHeaders)
{
    struct Case {
        const char* header;
        std::optional<std::string> version;
        std::optional<std::string> date;
    };
    // A version must be the first token after any brackets and start with a digit, so "v2.1" and
    // "release-1.2" have none. A date is the first year-month-day run of four, two and two digits
    // anywhere in the header, even inside a longer number or followed by a time. Its values are
    // not range-checked.
    const Case cases[] = {
        {"[1.2.0] - 2025-03-01", "1.2.0", "2025-03-01"},
        {"1.2.0 (2025-03-01)", "1.2.0", "2025-03-01"},
        {"[Не выпущено]", std::nullopt, std::nullopt},
        {"Unreleased", std::nullopt, std::nullopt},
        {"release-1.2", std::nullopt, std::nullopt},
        {"[1.3] 2025-13-45", "1.3", "2025-13-45"},
        {"1.3 released 2025-02-03T10:00", "1.3", "2025-02-03"},
        {"1.3\t2025-02-03", std::nullopt, "2025-02-03"},
        {" 1.4", "1.4", std::nullopt},
        {"[1.5]", "1.5", std::nullopt},
        {"1.6 20250101", "1.6", std::nullopt},
        {"1.7 2025-1-02", "1.7", std::nullopt},
        {"1.8 on 12025-01-02", "1.8", "2025-01-02"},
        {"[[[1.9]]] [2026-01-01]", "1.9", "2026-01-01"},
        {"2.0 ٢٠٢٥-٠١-٠٢", "2.0", "٢٠٢٥-٠١-٠٢"},
        {"", std::nullopt, std::nullopt},
        {"[]", std::nullopt, std::nullopt},
        {"v2.1 2025-01-02", std::nullopt, "2025-01-02"},
    };
    for (const auto& c : cases) {
        const auto release = Changelog::parseReleaseHeader(c.header);
        EXPECT_EQ(release.version, c.version) << c.header;
        EXPECT_EQ(release.date, c.date) << c.header;
        // A header alone never carries sections.
        EXPECT_TRUE(release.sections.empty());
    }
}

TEST(ChangelogParse, IdsAndLookups)
{
    // Both "Unreleased" and "Draft" parse without a version, so both get the id "unreleased" and
    // neither counts as released.
    const auto changelog = Changelog::parse(
        "## Unreleased\n- u\n## 1.5\n- a\n## 1.4\n- b\n## Draft\n- d\n## 1.3.1\n- c\n## 1.2\n- e\n## 1.1\n- f", false);
    ASSERT_EQ(changelog.releases.size(), 7u);
    EXPECT_EQ(changelog.releases[0].id(), "unreleased");
    EXPECT_EQ(changelog.releases[3].id(), "unreleased");
    EXPECT_FALSE(changelog.releases[0].isReleased());
    EXPECT_EQ(changelog.releases[1].id(), "1.5");
    EXPECT_TRUE(changelog.releases[1].isReleased());

    std::vector<std::string> released;
    for (const auto& r : changelog.released())
        released.push_back(*r.version);
    EXPECT_EQ(released, (std::vector<std::string>{"1.5", "1.4", "1.3.1", "1.2", "1.1"}));

    ASSERT_TRUE(changelog.release("1.2"));
    EXPECT_EQ(changelog.release("1.2")->sections.front().items.front(), "e");
    // release() matches the version string exactly and never finds an unreleased block by its id.
    EXPECT_FALSE(changelog.release("1.2.0")) << "lookup is by exact string";
    EXPECT_FALSE(changelog.release("unreleased"));
}

TEST(ChangelogParse, ReleasesAfterUpTo)
{
    // An unreleased block sits between 1.5 and 1.4 to show that releasesAfter skips blocks without
    // a version.
    const auto changelog = Changelog::parse("## 1.5\n## Unreleased\n## 1.4\n## 1.3.1\n## 1.2\n## 1.1", false);
    auto versions = [&](std::string_view after, std::string_view upTo) {
        std::vector<std::string> out;
        for (const auto& r : changelog.releasesAfter(after, upTo))
            out.push_back(*r.version);
        return out;
    };
    using List = std::vector<std::string>;
    // releasesAfter keeps releases above `after` and up to and including `upTo`, in file order.
    // Versions are compared by value, so 1.2.0 equals 1.2. An empty or reversed range gives
    // nothing.
    EXPECT_EQ(versions("1.2", "1.4"), (List{"1.4", "1.3.1"}));
    EXPECT_EQ(versions("1.4", "1.4"), List{});
    EXPECT_EQ(versions("1.5", "1.2"), List{});
    EXPECT_EQ(versions("1.2.0", "1.4.0"), (List{"1.4", "1.3.1"}));
    EXPECT_EQ(versions("0", "9"), (List{"1.5", "1.4", "1.3.1", "1.2", "1.1"}));
    EXPECT_EQ(versions("", "0"), List{});
}

TEST(ChangelogParse, FileOrderIsKeptWithoutSorting)
{
    // Releases listed out of order come back in file order: the range test is applied to each
    // release in turn, not to a sorted list.
    const auto changelog = Changelog::parse("## 1.1\n## 1.3\n## 1.2", false);
    std::vector<std::string> out;
    for (const auto& r : changelog.releasesAfter("1.0", "2.0"))
        out.push_back(*r.version);
    EXPECT_EQ(out, (std::vector<std::string>{"1.1", "1.3", "1.2"}));
}

TEST(ChangelogBundled, PicksTheFileForTheUsersLanguage)
{
    const std::string primary = "## 1.0\n- пункт";
    const std::string english = "## 1.0\n- item";
    struct Case {
        const char* name;
        std::vector<std::string> localizations;
        bool hasEnglish;
        std::optional<std::string> firstItem;
        bool isEnglish;
    };
    // Only the first preferred localization decides. An English one, in any region, picks
    // CHANGELOG.en.md when the bundle has it. Otherwise the primary file is used and isEnglish
    // stays false.
    const Case cases[] = {
        {"English user with an English file", {"en", "ru"}, true, "item", true},
        {"British English user", {"en-GB"}, true, "item", true},
        {"British English user without the English file", {"en-GB"}, false, "пункт", false},
        {"Russian user", {"ru", "en"}, true, "пункт", false},
        {"English only second", {"de", "en"}, true, "пункт", false},
        {"no preferred localization", {}, true, "пункт", false},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> resources{{"CHANGELOG.md", primary}};
        if (c.hasEnglish)
            resources["CHANGELOG.en.md"] = english;
        const auto changelog = Changelog::bundled(MemoryBundle(c.localizations, resources));
        ASSERT_TRUE(changelog) << c.name;
        EXPECT_EQ(changelog->releases.at(0).sections.at(0).items.at(0), c.firstItem) << c.name;
        EXPECT_EQ(changelog->isEnglish, c.isEnglish) << c.name;
    }
}

TEST(ChangelogBundled, AbsentWithoutAFileOrWithBrokenText)
{
    // bundled() gives nothing when the file for the chosen language is absent or is not valid
    // UTF-8, unlike parse, which replaces ill-formed bytes. An empty primary file still gives a
    // changelog.
    EXPECT_FALSE(Changelog::bundled(MemoryBundle({"ru"}, {})));
    EXPECT_FALSE(Changelog::bundled(MemoryBundle({"en"}, {})));
    EXPECT_FALSE(Changelog::bundled(MemoryBundle({"ru"}, {{"CHANGELOG.en.md", "## 1.0"}})));
    EXPECT_FALSE(Changelog::bundled(MemoryBundle({"ru"}, {{"CHANGELOG.md", "## 1.0\n- \xC3\x28"}})));
    // The English file is chosen and broken: no fall-back to the primary one.
    EXPECT_FALSE(Changelog::bundled(
        MemoryBundle({"en"}, {{"CHANGELOG.md", "## 1.0"}, {"CHANGELOG.en.md", "## 1.0\n- \xED\xA0\x80"}})));
    EXPECT_TRUE(Changelog::bundled(MemoryBundle({"ru"}, {{"CHANGELOG.md", ""}})));
}

TEST(ChangelogParse, EnglishFileNames)
{
    // Only the exact lower-case name CHANGELOG.en.md, at the end of a path, counts as English.
    EXPECT_TRUE(Changelog::isEnglishFile("/usr/share/orvane/CHANGELOG.en.md"));
    EXPECT_TRUE(Changelog::isEnglishFile("CHANGELOG.en.md"));
    EXPECT_FALSE(Changelog::isEnglishFile("CHANGELOG.md"));
    EXPECT_FALSE(Changelog::isEnglishFile("CHANGELOG.EN.md"));
    EXPECT_FALSE(Changelog::isEnglishFile("CHANGELOG.en.md.bak"));
}

TEST(ChangelogParse, HostileTextParsesWithoutHarm)
{
    // Many releases, long items and long runs of mark-up characters.
    std::string text;
    // Builds 5000 releases counting down from 1.5000, each with one item and a continuation made
    // of brackets.
    for (int i = 0; i < 5000; ++i)
        text += "## 1." + std::to_string(5000 - i) + "\n- " + std::string(50, '*') + "\n  " + std::string(50, '[')
            + "\n";
    // A header made only of brackets yields an unversioned block, and the megabyte-long item after
    // it must survive whole.
    text += "## " + std::string(200000, '[') + "\n";
    text += "- " + std::string(1 << 20, '`') + "\n";
    const auto changelog = Changelog::parse(text, false);
    ASSERT_EQ(changelog.releases.size(), 5001u);
    EXPECT_EQ(
        changelog.releases.front().sections.front().items.front(), std::string(50, '*') + " " + std::string(50, '['));
    EXPECT_FALSE(changelog.releases.back().version);
    EXPECT_EQ(changelog.releases.back().sections.front().items.front().size(), std::size_t(1) << 20);

    // Nothing but bytes that are not UTF-8.
    std::string garbage;
    // Text made only of bytes at or above 0x80 holds no header marker, so it parses to no
    // releases.
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>(0x80 + i % 0x80);
    EXPECT_TRUE(Changelog::parse(garbage, false).releases.empty());
}

} // namespace
} // namespace orvane
