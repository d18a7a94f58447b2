/*
 * Pins down the TextServices helpers on Unicode text. The tests cover trimming, Russian plural
 * forms, casing and folding that do not depend on the locale, and comparison and search that
 * ignore case and accents. The search returns byte ranges into the original text. Grapheme and
 * UTF-16 counting are checked, and invalid UTF-8 must not throw. SystemLocale must prefer an
 * override, and otherwise read the LANGUAGE, LC_ALL, LC_MESSAGES and LANG variables, which one
 * test changes and then restores through a scope guard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/common/SystemLocale.h"
#include "core/common/TextServices.h"

using namespace orvane;
namespace ts = orvane::TextServices;

TEST(TextServices, TrimsByCharacterClass)
{
    // trimmed strips Unicode white space at both ends, including the no-break space, the em space
    // and CRLF. trimmedSpaces strips the spaces but keeps the line breaks.
    EXPECT_EQ(ts::trimmed("  \n\tПривет мир\u00a0\r\n"), "Привет мир");
    EXPECT_EQ(ts::trimmed(" \n "), "");
    EXPECT_EQ(ts::trimmed(""), "");
    EXPECT_EQ(ts::trimmedSpaces(" \nx\n "), "\nx\n");
    EXPECT_EQ(ts::trimmed("\u2003emoji 👍\u2003"), "emoji 👍");
}

TEST(TextServices, CountedTakesTheRussianFormOfTheNumber)
{
    // The cases trace the Russian rule. A last digit of 1 takes the first form unless the number
    // ends in 11, so 21 differs from 11 and 111. Last digits 2 to 4 take the second form unless
    // the number ends in 12 to 14, so 22, 73 and 1234 differ from 12, 14 and 112. Everything else,
    // 0 included, takes the third form, and -1 behaves like 1.
    const std::vector<std::pair<std::int64_t, std::string>> cases{{0, "0 символов"}, {1, "1 символ"},
        {2, "2 символа"}, {4, "4 символа"}, {5, "5 символов"}, {11, "11 символов"}, {12, "12 символов"},
        {14, "14 символов"}, {20, "20 символов"}, {21, "21 символ"}, {22, "22 символа"}, {73, "73 символа"},
        {100, "100 символов"}, {101, "101 символ"}, {111, "111 символов"}, {112, "112 символов"},
        {1234, "1234 символа"}, {-1, "-1 символ"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(ts::counted(count, "символ", "символа", "символов"), text) << count;
}

TEST(TextServices, CasingIsLocaleIndependent)
{
    EXPECT_EQ(ts::lowercased("ПРИВЕТ Ёж IŞIK"), "привет ёж işik");
    // Full Unicode mappings can turn one character into two, so the byte length of the result may
    // differ from the input.
    EXPECT_EQ(ts::uppercased("straße"), "STRASSE");
    EXPECT_EQ(ts::caseFolded("Straße"), "strasse");
}

TEST(TextServices, InsensitiveComparisonIgnoresCaseAndDiacritics)
{
    EXPECT_TRUE(ts::equalsInsensitive("Ёжик", "ежик"));
    EXPECT_TRUE(ts::equalsInsensitive("Café", "CAFE"));
    EXPECT_TRUE(ts::containsInsensitive("Мой Ёжик в тумане", "ЕЖИК"));
    EXPECT_FALSE(ts::containsInsensitive("abc", "abd"));
    // equalsCaseInsensitive ignores only case, so a letter with a diaeresis no longer matches its
    // plain form, unlike with equalsInsensitive.
    EXPECT_TRUE(ts::equalsCaseInsensitive("Ёж", "ёж"));
    EXPECT_FALSE(ts::equalsCaseInsensitive("Ёж", "еж"));
}

TEST(TextServices, CountsGraphemesAndUtf16Units)
{
    // The accent joins the e and the skin-tone modifier joins the emoji, so five code points make
    // three graphemes. The emoji lies outside the BMP and takes two UTF-16 units, so ж plus it
    // gives 3.
    EXPECT_EQ(ts::graphemeCount("e\u0301👍🏽ж"), 3u);
    EXPECT_EQ(ts::graphemeCount(""), 0u);
    EXPECT_EQ(ts::utf16Length("ж👍"), 3u);
    EXPECT_EQ(ts::fromUtf16(ts::toUtf16("Привет 👋")), "Привет 👋");
}

TEST(TextServices, TakesAPrefixOfWholeGraphemes)
{
    // The prefix counts whole graphemes, so a combining mark or modifier is never cut off its
    // base, and a count past the end returns the whole text.
    EXPECT_EQ(ts::graphemePrefix("e\u0301👍🏽ж", 2), "e\u0301👍🏽");
    EXPECT_EQ(ts::graphemePrefix("Привет", 3), "При");
    EXPECT_EQ(ts::graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(ts::graphemePrefix("ab", 0), "");
    EXPECT_EQ(ts::graphemePrefix("", 3), "");
}

TEST(TextServices, InvalidUtf8NeverCrashes)
{
    std::string bad = "ab\xff\xfe";
    EXPECT_FALSE(ts::isValidUtf8(bad));
    EXPECT_TRUE(ts::isValidUtf8("ёж"));
    EXPECT_NO_THROW(ts::trimmed(bad));
    EXPECT_NO_THROW(ts::lowercased(bad));
    EXPECT_NO_THROW(ts::graphemeCount(bad));
}

TEST(SystemLocale, OverrideWinsOverTheEnvironment)
{
    SystemLocale::ScopedOverride o({"de", {"de-DE"}});
    EXPECT_EQ(SystemLocale::current().languageCode, "de");
    EXPECT_EQ(SystemLocale::current().preferredLanguages, std::vector<std::string>{"de-DE"});
}

TEST(SystemLocale, ReadsTheLocaleVariables)
{
    // Restores the variables this test changes.
    struct Saved {
        std::vector<std::pair<std::string, std::optional<std::string>>> values;
        Saved()
        {
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
                const char* v = std::getenv(name);
                values.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            }
        }
        ~Saved()
        {
            for (const auto& [name, value] : values)
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    } saved;

    struct Case {
        const char *language, *all, *messages, *lang;
        LocaleInfo expected;
    };
    // Each row sets or clears the four variables and gives the expected result. LANGUAGE is a
    // colon list that comes first and is followed by the LANG locale. Empty values count as unset.
    // The codeset and @ modifier are dropped, and duplicates collapse to one entry. The language
    // code is lowercased while the list keeps the original case. C, POSIX, or nothing set at all,
    // give no language.
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", {"ru", {"ru_RU"}}},
        {"uk:en_GB", nullptr, nullptr, "de_DE.UTF-8", {"uk", {"uk", "en_GB", "de_DE"}}},
        {"", "", "pt_BR.utf8@euro", "ru_RU.UTF-8", {"pt", {"pt_BR"}}},
        {nullptr, "EN_us.UTF-8", nullptr, "ru_RU.UTF-8", {"en", {"EN_us"}}},
        {"ru_RU", nullptr, nullptr, "ru_RU.UTF-8", {"ru", {"ru_RU"}}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {std::nullopt, {}}},
        {nullptr, "POSIX", nullptr, nullptr, {std::nullopt, {}}},
        {nullptr, nullptr, nullptr, nullptr, {std::nullopt, {}}},
    };
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> values[]
            = {{"LANGUAGE", c.language}, {"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
        for (const auto& [name, value] : values)
            value ? setenv(name, value, 1) : unsetenv(name);
        EXPECT_EQ(SystemLocale::current(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(TextServices, FindInsensitiveGivesTheByteRangeOfTheFirstMatch)
{
    using Range = std::optional<std::pair<std::size_t, std::size_t>>;
    const std::string text = "Ну что, давай начнём. Да";
    // "Давай начнем" matches "давай начнём": case and the diaeresis are ignored.
    const Range found = ts::findInsensitive(text, "ДАВАЙ НАЧНЕМ");
    ASSERT_TRUE(found);
    EXPECT_EQ(text.substr(found->first, found->second - found->first), "давай начнём");
    EXPECT_EQ(ts::findInsensitive("abc ABC", "bc"), (Range{{1, 3}}));
    // The end offset is half-open and counts é as two bytes, so the four letters of Café span
    // bytes 0 to 5.
    EXPECT_EQ(ts::findInsensitive("Café au lait", "CAFE"), (Range{{0, 5}}));
    // A decomposed accent after the match belongs to it.
    EXPECT_EQ(ts::findInsensitive("cafe\u0301!", "cafe"), (Range{{0, 6}}));
    EXPECT_EQ(ts::findInsensitive("abc", "abd"), std::nullopt);
    EXPECT_EQ(ts::findInsensitive("abc", ""), std::nullopt);
    EXPECT_EQ(ts::findInsensitive("", "a"), std::nullopt);
    // A match may not end inside a character that folds to several ("ß" is "ss").
    EXPECT_EQ(ts::findInsensitive("straße", "stras"), std::nullopt);
    EXPECT_EQ(ts::findInsensitive("straße", "STRASSE"), (Range{{0, 7}}));
}
