/*
 * Tests the language choice and its fit to a recognition engine. LanguageSet reads an array of
 * codes or an older single-word form and writes a bare array. It can also be built from the
 * system's preferred languages. LanguageSupport::normalized reduces a chosen set to what an engine
 * accepts, falling back on the system locale held by SystemLocale::ScopedOverride.
 */
#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/common/SystemLocale.h"
#include "core/engine/LanguageSet.h"
#include "core/engine/LanguageSupport.h"

using namespace orvane;
using Codes = std::vector<std::string>;

TEST(LanguageSet, ReadsBothStoredForms)
{
    // Arrays are kept verbatim: no case folding, no deduplication, unknown codes included. Old
    // words must match exactly in lower case; anything else reads as empty.
    const std::vector<std::pair<std::string, Codes>> cases = {
        {R"(["ru","en"])", {"ru", "en"}},
        {R"([])", {}},
        {R"("russianEnglish")", {"ru", "en"}},
        {R"("russian")", {"ru"}},
        {R"("english")", {"en"}},
        {R"("RUSSIAN")", {}},
        {R"("")", {}},
        {R"(["EN","xx","en","en"])", {"EN", "xx", "en", "en"}},
    };
    for (const auto& [stored, codes] : cases)
        EXPECT_EQ(LanguageSet::fromJson(json::parse(stored)).codes, codes) << stored;
}

TEST(LanguageSet, RejectsValuesOfOtherTypes)
{
    // Numbers, objects, null, booleans and arrays holding a non-string all throw OrvaneError.
    for (const char* stored : {"1", R"({"codes":["ru"]})", "null", R"(["ru",1])", "true"})
        EXPECT_THROW(LanguageSet::fromJson(json::parse(stored)), OrvaneError) << stored;
}

TEST(LanguageSet, WritesABareArrayInOrder)
{
    EXPECT_EQ(json::dump(LanguageSet::russianEnglish().toJson()), R"(["ru","en"])");
    EXPECT_EQ(json::dump(LanguageSet::automatic().toJson()), "[]");
    EXPECT_NE(LanguageSet({"ru", "en"}), LanguageSet({"en", "ru"}));
}

TEST(LanguageSet, DerivedProperties)
{
    EXPECT_EQ(LanguageSet::automatic().primaryCode(), std::nullopt);
    EXPECT_TRUE(LanguageSet::automatic().isAuto());
    // The automatic set has no primary code; its filler codes fall back to ru and en, while any
    // other set uses its own codes.
    EXPECT_EQ(LanguageSet::automatic().fillerCodes(), (Codes{"ru", "en"}));
    EXPECT_EQ(LanguageSet({"de"}).fillerCodes(), Codes{"de"});
    EXPECT_EQ(LanguageSet::russianEnglish().primaryCode(), "ru");
    EXPECT_EQ(LanguageSet::known().size(), 12u);
}

TEST(LanguageSet, FromSystemPreferredLanguages)
{
    // Region and script parts after '-' or '_' are dropped and case is folded, so pt_BR and PT-PT
    // collapse into one pt. de, pt and zh gain en after them; no case yields more than two codes;
    // nl-NL and an empty list give the automatic set.
    const std::vector<std::pair<Codes, Codes>> cases = {
        {{"ru-RU", "en-US"}, {"ru", "en"}},
        {{"de-DE"}, {"de", "en"}},
        {{"en-GB"}, {"en"}},
        {{"en-US", "ru-RU", "uk-UA"}, {"en", "ru"}},
        {{"pt_BR", "PT-PT"}, {"pt", "en"}},
        {{"zh-Hans-CN"}, {"zh", "en"}},
        {{"nl-NL"}, {}},
        {{}, {}},
    };
    for (const auto& [preferred, codes] : cases)
        EXPECT_EQ(LanguageSet::fromSystem(preferred).codes, codes) << testing::PrintToString(preferred);
}

TEST(LanguageSupport, NormalizedFitsTheUsersChoiceToTheEngine)
{
    using SB = LanguageSupport::SeveralBecomes;
    SystemLocale::ScopedOverride locale({"ru", {"ru-RU"}});
    const LanguageSupport oneFirstDetects{{"ru", "en", "de"}, true, false, SB::first};
    const LanguageSupport oneAutoDetects{{"ru", "en", "de"}, true, false, SB::automatic};
    const LanguageSupport several{{"ru", "en", "de"}, true, true, SB::first};
    const LanguageSupport oneNoDetect{{"ru", "en"}, false, false, SB::automatic};
    const LanguageSupport englishOnlyNoDetect{{"en", "de"}, false, false, SB::first};
    struct Case {
        LanguageSupport support;
        Codes given;
        Codes expected;
    };
    // Codes outside the engine's list, and codes in another case such as EN, are dropped. With
    // several=false one code survives: the user's first, or none when the mode is automatic. An
    // empty or unsupported choice stays automatic when the second field is true. Otherwise it
    // falls to the locale's ru, or to the engine's first code when ru is not listed.
    const std::vector<Case> cases = {
        {oneFirstDetects, {"ru", "en"}, {"ru"}},
        {oneAutoDetects, {"ru", "en"}, {}},
        {several, {"ru", "en"}, {"ru", "en"}},
        {oneNoDetect, {"ru", "en"}, {"ru"}},
        {oneFirstDetects, {}, {}},
        {oneNoDetect, {}, {"ru"}},         // the locale's language
        {englishOnlyNoDetect, {}, {"en"}}, // locale not accepted: first code
        {oneFirstDetects, {"zh"}, {}},
        {oneNoDetect, {"zh"}, {"ru"}},
        {oneFirstDetects, {"en", "ru"}, {"en"}}, // the user's order decides
        {several, {"xx", "de", "EN"}, {"de"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.support.normalized(LanguageSet(c.given)).codes, c.expected)
            << testing::PrintToString(c.given) << " on " << testing::PrintToString(c.support.codes);
}

TEST(LanguageSupport, PreferredFallsBackToTheFirstCodeThenEnglish)
{
    // With no locale language, preferred gives the engine's first code, and en only when the list
    // is empty.
    SystemLocale::ScopedOverride locale({std::nullopt, {}});
    EXPECT_EQ((LanguageSupport{{"de", "en"}, false, false, {}}).preferred(), "de");
    EXPECT_EQ((LanguageSupport{{}, false, false, {}}).preferred(), "en");
}
