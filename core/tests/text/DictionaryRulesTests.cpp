#include <gtest/gtest.h>

#include "core/text/DictionaryRules.h"
#include "core/text/TextPipeline.h"

using namespace orvane;

namespace {

UserDictionary sample()
{
    UserDictionary d;
    d.addTerm("Kubernetes");
    d.addTerm("iPhone");
    d.addTerm("Графана");
    d.add({"нью йорк"}, "Нью-Йорк");
    d.add({"нью йорк сити"}, "Нью-Йорк-Сити");
    d.add({"AI"}, "ИИ");
    return d;
}

std::string prepared(const std::string& text, const UserDictionary& dictionary)
{
    const auto rules = DictionaryRules::of(dictionary);
    TextPipeline::WorkingText working(text);
    working.applyReplacements(*rules);
    working.normalizeTermCase(*rules);
    return working.text();
}

std::string unprepared(const std::string& text, const UserDictionary& dictionary)
{
    return TextPipeline::normalizeTermCase(
        TextPipeline::applyReplacements(text, dictionary.replacements()), dictionary.terms());
}

} // namespace

// The prepared dictionary does what the clean-up functions do with the
// dictionary's rules and terms handed over each time.
TEST(DictionaryRules, AppliesWhatTheRulesAndTermsGiveEachTime)
{
    const UserDictionary dictionary = sample();
    const char* const texts[] = {
        "я был в нью йорк сити и в нью   йорк",
        "kubernetes и KUBERNETES, но не kubernetesы",
        "iphone и IPHONE; iphones",
        "ai и AI и Ai",
        "графана ГРАФАНА графанавый",
        "",
        "ничего из словаря",
    };
    for (const char* text : texts)
        EXPECT_EQ(prepared(text, dictionary), unprepared(text, dictionary)) << text;
    EXPECT_EQ(prepared("в нью йорк сити с iphone", dictionary), "в Нью-Йорк-Сити с iPhone");
}

// One preparation serves while the dictionary is unchanged; a change gives a
// new one, whose rules apply at once.
TEST(DictionaryRules, IsPreparedOncePerDictionary)
{
    UserDictionary dictionary = sample();
    const auto first = DictionaryRules::of(dictionary);
    const UserDictionary copy = dictionary;
    EXPECT_EQ(DictionaryRules::of(copy), first);
    EXPECT_EQ(first->replacements().size(), dictionary.replacements().size());
    EXPECT_EQ(first->terms().size(), dictionary.terms().size());

    dictionary.add({"кубер"}, "Kubernetes");
    const auto second = DictionaryRules::of(dictionary);
    EXPECT_NE(second, first);
    EXPECT_EQ(prepared("кубер упал", dictionary), "Kubernetes упал");
    EXPECT_EQ(DictionaryRules::of(dictionary), second);
    // The earlier preparation stays usable by whoever still holds it.
    TextPipeline::WorkingText working("кубер упал");
    working.applyReplacements(*first);
    EXPECT_EQ(working.text(), "кубер упал");
}

// The longest form goes first, forms of equal length in the order given.
TEST(DictionaryRules, OrdersReplacementsLongestFirstAndStable)
{
    const DictionaryRules rules(
        {{Uuid::random(), "ab", "1", false}, {Uuid::random(), "abc", "2", false}, {Uuid::random(), "cd", "3", false},
            {Uuid::random(), "", "4", false}},
        {"", "x"});
    ASSERT_EQ(rules.replacements().size(), 3u);
    EXPECT_EQ(rules.replacements()[0].with(), icu::UnicodeString(u"2"));
    EXPECT_EQ(rules.replacements()[1].with(), icu::UnicodeString(u"1"));
    EXPECT_EQ(rules.replacements()[2].with(), icu::UnicodeString(u"3"));
    EXPECT_EQ(rules.terms().size(), 1u);
}
