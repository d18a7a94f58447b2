/*
 * Table-driven tests for ChangelogCheck: problems() lists the faults of one parsed changelog, and
 * translationProblems() compares a Russian primary changelog with its English translation. Each
 * case parses text with Changelog::parse, passing whether the file is English, and expects an
 * exact list of messages. Wording and order are therefore both checked, and an empty list means
 * the text passes.
 */
#include "core/changelog/ChangelogCheck.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Problems = std::vector<std::string>;

// The rows show that versions compare by value, so 1.2 and 1.2.0 count as equal and are reported
// as not descending. A repeated version is reported after the ordering messages. Items outside any
// section land in the default section, which is not among the allowed titles.
TEST(ChangelogCheck, Problems)
{
    struct Case {
        const char* name;
        const char* text;
        // Selects both how the text is parsed and which list of allowed section titles the
        // messages quote.
        bool english;
        Problems expected;
    };
    const Case cases[] = {
        {"sound file",
            "## [Не выпущено]\n### Странное\n- x\n## [1.1] - 2025-02-01\n### Добавлено\n- a\n## [1.0] - 2025-01-01\n"
            "### Исправлено\n- b\n### Удалено\n- c\n### Изменено\n- d",
            false, {}},
        {"only an unreleased block", "## [Не выпущено]\n### Добавлено\n- x", false, {"нет ни одной выпущенной версии"}},
        {"empty file", "", false, {"нет ни одной выпущенной версии"}},
        {"equal versions written differently", "## 1.2 2025-01-02\n- a\n## 1.2.0 2025-01-01\n- b", false,
            {"версии не по убыванию: 1.2 стоит выше 1.2.0",
                "у версии 1.2 раздел «Изменения» — допустимы: Добавлено, Изменено, Исправлено, Удалено",
                "у версии 1.2.0 раздел «Изменения» — допустимы: Добавлено, Изменено, Исправлено, Удалено"}},
        {"the same version twice",
            "## 1.2 2025-01-02\n### Добавлено\n- a\n## 1.2 2025-01-01\n### Добавлено\n- b\n"
            "## 1.2 2025-01-01\n### Добавлено\n- b",
            false,
            {"версии не по убыванию: 1.2 стоит выше 1.2", "версии не по убыванию: 1.2 стоит выше 1.2",
                "одна и та же версия записана дважды"}},
        {"ascending versions",
            "## 1.0 2025-01-01\n### Добавлено\n- a\n## 1.1 2025-01-02\n### Добавлено\n- a\n"
            "## 1.2 2025-01-03\n### Добавлено\n- a",
            false, {"версии не по убыванию: 1.0 стоит выше 1.1", "версии не по убыванию: 1.1 стоит выше 1.2"}},
        {"no date and no items: date first", "## 1.0\n## 0.9 2025-01-01", false,
            {"у версии 1.0 нет даты (ГГГГ-ММ-ДД)", "у версии 1.0 нет ни одного пункта",
                "у версии 0.9 нет ни одного пункта"}},
        {"unreleased blocks between releases take no part",
            "## 1.1 2025-01-02\n### Добавлено\n- a\n## Draft\n## 1.0 2025-01-01\n"
            "### Добавлено\n- b",
            false, {}},
        {"English titles", "## 2.0 2025-01-01\n### Fixes\n- a\n### Added\n- b", true,
            {"у версии 2.0 раздел «Fixes» — допустимы: Added, Changed, Fixed, Removed"}},
        {"Russian titles in the English file", "## 2.0 2025-01-01\n### Добавлено\n- a", true,
            {"у версии 2.0 раздел «Добавлено» — допустимы: Added, Changed, Fixed, Removed"}},
    };
    // The case name is streamed into the failure output so a failing row can be told apart from
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(ChangelogCheck::problems(Changelog::parse(c.text, c.english)), c.expected) << c.name;
}

TEST(ChangelogCheck, TranslationProblems)
{
    // The primary has an unreleased block with two items, a dated 1.2, an undated 1.1 and a dated
    // 1.0. Each translation is matched against these by version and date.
    const char* original
        = "## [Не выпущено]\n- u1\n- u2\n## [1.2] - 2025-03-01\n- a\n## [1.1]\n- b\n## [1.0] - 2025-01-01\n- c";
    struct Case {
        const char* name;
        const char* translation;
        Problems expected;
    };
    // Section titles and item wording may differ freely. A missing or extra version is named with
    // its date or "без даты", and a changed date yields both a missing and an extra line.
    const Case cases[] = {
        {"in step",
            "## Unreleased\n### Added\n- u1\n### Fixed\n- u2\n## [1.2] - 2025-03-01\n- a\n## 1.1\n- other words\n"
            "## 1.0 2025-01-01\n- c",
            {}},
        {"newest release missing", "## Unreleased\n- u1\n- u2\n## 1.1\n- b\n## 1.0 2025-01-01\n- c",
            {"в английском журнале нет версии 1.2 (2025-03-01)"}},
        {"undated release missing", "## Unreleased\n- u1\n- u2\n## 1.2 2025-03-01\n- a\n## 1.0 2025-01-01\n- c",
            {"в английском журнале нет версии 1.1 (без даты)"}},
        {"different date", "## Unreleased\n- u1\n- u2\n## 1.2 2025-03-02\n- a\n## 1.1\n- b\n## 1.0 2025-01-01\n- c",
            {"в английском журнале нет версии 1.2 (2025-03-01)",
                "в английском журнале лишняя версия 1.2 (2025-03-02)"}},
        {"extra release and lagging unreleased part",
            "## Unreleased\n- u1\n## 1.3\n- x\n## 1.2 2025-03-01\n- a\n## 1.1\n- b\n"
            "## 1.0 2025-01-01\n- c",
            {"в английском журнале лишняя версия 1.3 (без даты)",
                "в «Не выпущено» пунктов: 2, в английском «Unreleased»: 1 — перевод отстал"}},
    };
    // Parsed once, outside the loop, because every case compares against the same primary.
    const auto primary = Changelog::parse(original, false);
    for (const auto& c : cases)
        EXPECT_EQ(ChangelogCheck::translationProblems(primary, Changelog::parse(c.translation, true)), c.expected)
            << c.name;
}

// Every block without a version counts as unreleased. Here A and B together give three original
// items, against one in the translation.
TEST(ChangelogCheck, CountsUnreleasedItemsOverEveryUnreleasedBlock)
{
    const auto original = Changelog::parse("## A\n- 1\n- 2\n## B\n### Добавлено\n- 3\n## 1.0 2025-01-01\n- x", false);
    const auto translation = Changelog::parse("## A\n- 1\n## 1.0 2025-01-01\n- x", true);
    EXPECT_EQ(ChangelogCheck::translationProblems(original, translation),
        Problems{"в «Не выпущено» пунктов: 3, в английском «Unreleased»: 1 — перевод отстал"});
    // A changelog compared with itself yields no problems.
    EXPECT_EQ(ChangelogCheck::translationProblems(original, original), Problems{});
}

} // namespace
} // namespace orvane
