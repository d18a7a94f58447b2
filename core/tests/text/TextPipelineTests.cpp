/*
 * Unit tests for the text pipeline's free functions: word counting, tidying, filler removal by
 * language code, dictionary replacements and term spelling. Most tests feed fixed input and
 * expected output pairs, and cover Cyrillic with ё, combining marks, emoji sequences, case
 * mappings that change length, and white space outside ASCII. No test shares state with another.
 * The last test calls removeFillers from eight threads at once and expects the same result from
 * each.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/text/TextPipeline.h"

using namespace orvane;
namespace tp = orvane::TextPipeline;

namespace {

// Gives every rule a fresh random id, which no expectation here depends on; rules match regardless
// of case unless the third argument is true.
Replacement rule(std::string from, std::string to, bool caseSensitive = false)
{
    return Replacement{Uuid::random(), std::move(from), std::move(to), caseSensitive};
}

// A failing row prints its input, so the row is easy to find.
struct TextCase {
    std::string input;
    std::string expected;
};

} // namespace

TEST(TextPipelineWordCount, CountsRunsBetweenWhiteSpaceAndLineBreaks)
{
    EXPECT_EQ(tp::wordCount(" one  two\nthree "), 3);
    EXPECT_EQ(tp::wordCount(""), 0);
    // Line and paragraph separators such as U+2028 and U+0085 count as white space here, so no
    // word is counted.
    EXPECT_EQ(tp::wordCount(" \t\r\n\u2028\u0085 "), 0);
    EXPECT_EQ(tp::wordCount("раз\u00a0два\u2029три\vчетыре\fпять"), 5);
    // The emoji with its skin-tone modifier is one word, as is e with its combining mark and the
    // lone dash; "ok,да" is one word because a comma is not white space, which gives 4.
    EXPECT_EQ(tp::wordCount("👍🏽 e\u0301 — ok,да"), 4);
}

TEST(TextPipelineTidy, RepairsSpacingPunctuationAndTheFirstLetter)
{
    // The first letter is raised only when it is lower case and the next letter is not upper case
    // ("iPhone"). "3.14" and "10:30" stay as they are because no space is added after a dot or
    // colon. Leading commas, colons and white space are dropped.
    const std::vector<TextCase> cases{
        {"  привет ,мир  ", "Привет, мир"},
        {"3.14", "3.14"},
        {"10:30", "10:30"},
        {"iPhone is here", "iPhone is here"},
        {"a", "A"},
        {", ну да", "Ну да"},
        {"\n: text", "Text"},
        {"a\n\nb", "A\n\nb"},
        {"one \t  two", "One two"},
        {"wait !really ?yes", "Wait! really? yes"},
        {"да ;нет", "Да; нет"},
        {"так …", "Так…"},
        {"", ""},
        {" \n\t ", ""},
        {"éclair", "Éclair"},             // precomposed
        {"e\u0301clair", "E\u0301clair"}, // combining mark stays with its letter
        {"ßtraße", "SStraße"},            // the upper-case form may be longer
        {"«цитата»", "«цитата»"},         // not a lower-case letter
        {"2 яблока", "2 яблока"},
        {"👍 ок", "👍 ок"},
        {"ёлка", "Ёлка"},
        {"x", "X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tp::tidy(c.input), c.expected) << c.input;
}

TEST(TextPipelineTidy, LeavesCleanTextUnchanged)
{
    // Includes a family emoji joined by zero-width joiners; the whole string must come back byte
    // for byte.
    const std::string clean
        = "Привет, мир. Hello, world! Ёжик в тумане: e\u0301, 👨‍👩‍👧 и 3.14.";
    EXPECT_EQ(tp::tidy(clean), clean);
}

TEST(TextPipelineFillers, RemovesTheFillersOfEachLanguage)
{
    const std::vector<std::string> ru{"ru"};
    // "аээм" fits no pattern as a whole word, and м needs at least three repeats, so "мм" stays.
    // Results are then tidied, which raises the new first letter.
    const std::vector<TextCase> russian{
        {"Ну, эм, я думаю", "Ну, я думаю"},
        {"ммм… хорошо", "Хорошо"},
        {"Хмм, ладно", "Ладно"},
        {"Эм, ну ладно", "Ну ладно"},
        {"ээээ ааэм аэм да", "Да"},
        {"аээм", "Аээм"},
        {"мама и эмблема", "Мама и эмблема"},
        {"мм да", "Мм да"}, // two м are not a filler
        {"ЭЭ, ЭМ,, ХМ… вот", "Вот"},
        // Joined by hyphens: fillers only go whole, any other word keeps them.
        {"передать э-э что", "Передать что"},
        {"э-э-э, хм-хм… да", "Да"},
        {"м-м, да", "М-м, да"},
        {"эм-то и то-эм", "Эм-то и то-эм"},
        // An ellipsis written as dots goes with its filler.
        {"это э... важно", "Это важно"},
        {"это ээ.... важно", "Это важно"},
    };
    for (const auto& c : russian)
        EXPECT_EQ(tp::removeFillers(c.input, ru), c.expected) << c.input;

    const std::vector<std::string> en{"en"};
    // "hm" stays because the English pattern needs at least two m; "uh-huh" stays because "huh" is
    // not a filler and a filler joined to another word by a hyphen is kept.
    const std::vector<TextCase> english{
        {"um, the umbrella", "The umbrella"}, {"Uhh I think, erm, hmm yes", "I think, yes"}, {"uhm… ok", "Ok"},
        {"hm is not a filler", "Hm is not a filler"}, {"so uh-huh fine", "So uh-huh fine"}, {"uh-um... fine", "Fine"},
        {"эм, stays", "Эм, stays"}, // Russian fillers are not English ones
    };
    for (const auto& c : english)
        EXPECT_EQ(tp::removeFillers(c.input, en), c.expected) << c.input;
}

TEST(TextPipelineFillers, MixedLanguagesAndLanguagesWithoutFillers)
{
    EXPECT_EQ(tp::removeFillers("um, это hmm работает", {"ru", "en"}), "Это работает");
    // No filler list: unchanged and not tidied.
    EXPECT_EQ(tp::removeFillers("эм, um  ok", {"de"}), "эм, um  ok");
    EXPECT_EQ(tp::removeFillers("эм, um  ok", {}), "эм, um  ok");
    // A code given twice contributes twice; the result is the same.
    EXPECT_EQ(tp::removeFillers("эм да", {"ru", "ru", "de"}), "Да");
}

TEST(TextPipelineFillers, FillersMustStandAsWholeWords)
{
    // Digits hold a word together, so "эм2" and "2эм" stay. The underscore is neither a letter nor
    // a number, so "эм" before it goes and "_" is left.
    EXPECT_EQ(tp::removeFillers("эм2 и 2эм и эм_", {"ru"}), "Эм2 и 2эм и _");
    // A chain of fillers joined by hyphens goes as a whole, leaving an empty string.
    EXPECT_EQ(tp::removeFillers("um-hmm", {"en"}), "");
}

TEST(TextPipelineFillers, TableHoldsRussianAndEnglishOnly)
{
    const auto& table = tp::fillers();
    // The entries are regular expression fragments, not plain words.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("ru"), (std::vector<std::string>{"э+", "эм+", "м{3,}", "хм+", "а+эм"}));
    EXPECT_EQ(table.at("en"), (std::vector<std::string>{"um+", "uh+", "erm+", "hmm+", "uhm+"}));
}

TEST(TextPipelineReplacements, LongestRuleFirstAndWhiteSpaceWidened)
{
    const std::vector<Replacement> rules{rule("new york", "NY"), rule("new york city", "NYC")};
    // "new york city" has more code points, so it is applied first and "NY" never sees that
    // phrase.
    EXPECT_EQ(tp::applyReplacements("I love New York City", rules), "I love NYC");
    // A space in a rule matches any run of white space, including a line break.
    EXPECT_EQ(tp::applyReplacements("new   york and new\nyork", rules), "NY and NY");
    EXPECT_EQ(tp::applyReplacements("Yorkshire", {rule("york", "Y")}), "Yorkshire");
}

TEST(TextPipelineReplacements, EqualLengthsKeepTheirOrder)
{
    // "ab" and "ba" both fit "aba"; the first given wins, then the second sees its output.
    EXPECT_EQ(tp::applyReplacements("ab ba", {rule("ab", "ba"), rule("ba", "x")}), "x x");
    // With the order reversed, "ba" becomes "x" first, giving "ab x"; then "ab" becomes "ba",
    // giving "ba x".
    EXPECT_EQ(tp::applyReplacements("ab ba", {rule("ba", "x"), rule("ab", "ba")}), "ba x");
}

TEST(TextPipelineReplacements, CaseSensitivity)
{
    EXPECT_EQ(tp::applyReplacements("ai and AI", {rule("AI", "ИИ", true)}), "ai and ИИ");
    EXPECT_EQ(tp::applyReplacements("ai and AI", {rule("AI", "ИИ", false)}), "ИИ and ИИ");
    EXPECT_EQ(tp::applyReplacements("Ёлка и ЁЛКА", {rule("ёлка", "ель")}), "ель и ель");
    // The case of the match is not carried over.
    EXPECT_EQ(tp::applyReplacements("Привет", {rule("привет", "здравствуйте")}), "здравствуйте");
}

TEST(TextPipelineReplacements, TheReplacementIsInsertedLiterally)
{
    EXPECT_EQ(tp::applyReplacements("price", {rule("price", "$1 or \\1 or $0 \\")}), "$1 or \\1 or $0 \\");
    // The dot in the rule matches only a dot, so "aXb" stays.
    EXPECT_EQ(tp::applyReplacements("a.b aXb", {rule("a.b", "dot")}), "dot aXb");
    EXPECT_EQ(tp::applyReplacements("c++ and c", {rule("c++", "C++")}), "C++ and c");
    EXPECT_EQ(tp::applyReplacements("(x) [y] {z} ^$|?*", {rule("(x) [y] {z} ^$|?*", "ok")}), "ok");
    EXPECT_EQ(tp::applyReplacements("a\\ b", {rule("a\\ b", "ok")}), "ok");
    EXPECT_EQ(tp::applyReplacements("a\\Eb", {rule("a\\Eb", "ok")}), "ok");
    // The rule's first word ("1") also stands at the very start of the text.
    EXPECT_EQ(tp::applyReplacements("1 and $1", {rule("$1", "X")}), "1 and X");
    // "(c)" is matched regardless of case and written as the term; the lone "1" has no "$" before
    // it and stays.
    EXPECT_EQ(tp::normalizeTermCase("1 and $1, 2 and (c)", {"$1", "(C)"}), "1 and $1, 2 and (C)");
}

TEST(TextPipelineReplacements, BoundariesAreLettersAndNumbersOfAnyScript)
{
    const std::vector<Replacement> rules{rule("кот", "кошка"), rule("gpt", "GPT")};
    // Parentheses, commas and the underscore bound a word. Letters of any script and digits do
    // not, which is why "котёнок", "скот", "кот2" and "2кот" stay.
    EXPECT_EQ(tp::applyReplacements("кот, котёнок, скот, кот2, 2кот, (кот)_кот", rules),
        "кошка, котёнок, скот, кот2, 2кот, (кошка)_кошка");
    // The Cyrillic letters after "gpt" make "gptкот" one word; the hyphen in "gpt-4" ends the
    // word.
    EXPECT_EQ(tp::applyReplacements("chatgpt gptкот gpt-4 gpt", rules), "chatgpt gptкот GPT-4 GPT");
}

TEST(TextPipelineReplacements, EmptyRulesAndEmptyText)
{
    EXPECT_EQ(tp::applyReplacements("как есть", {}), "как есть");
    // A rule with an empty source is skipped rather than matched everywhere.
    EXPECT_EQ(tp::applyReplacements("как есть", {rule("", "x")}), "как есть");
    EXPECT_EQ(tp::applyReplacements("", {rule("a", "b")}), "");
}

TEST(TextPipelineTermSpelling, WritesEachWholeWordInTheTermsSpelling)
{
    // "iphones" has one more letter, so it is not a whole-word match.
    EXPECT_EQ(tp::normalizeTermCase("my IPHONE and iphones", {"iPhone"}), "my iPhone and iphones");
    EXPECT_EQ(tp::normalizeTermCase("kubernetes и ГРАФАНА, grafana!", {"Kubernetes", "Графана", "Grafana"}),
        "Kubernetes и Графана, Grafana!");
    // Spaces are not widened for terms.
    EXPECT_EQ(tp::normalizeTermCase("visual studio code, visual  studio code", {"Visual Studio Code"}),
        "Visual Studio Code, visual  studio code");
    // Terms apply in the given order, each on the previous result.
    EXPECT_EQ(tp::normalizeTermCase("open ai", {"Open AI", "open"}), "open AI");
    // The empty term is skipped; "$1" is matched literally.
    EXPECT_EQ(tp::normalizeTermCase("c# and $1", {"", "C#", "$1"}), "C# and $1");
    EXPECT_EQ(tp::normalizeTermCase("текст", {}), "текст");
    // Case folding makes "ΐ" three code points, those of its decomposed form.
    EXPECT_EQ(tp::normalizeTermCase("x \u03B9\u0308\u0301 y", {"\u0390"}), "x \u0390 y");
}

TEST(TextPipeline, UnicodeSurvivesWhereNoRuleApplies)
{
    const std::string text
        = "Ёжик шёл. e\u0301 à la carte 👨‍👩‍👧 🇷🇺 — «цитата», 漢字 и ä.";
    EXPECT_EQ(tp::tidy(text), text);
    EXPECT_EQ(tp::removeFillers(text, {"ru", "en"}), text);
    // Replacing "carte" with nothing leaves two spaces, since replacements do not tidy.
    EXPECT_EQ(tp::applyReplacements(text, {rule("ёж", "X"), rule("carte", "")}),
        "Ёжик шёл. e\u0301 à la  👨‍👩‍👧 🇷🇺 — «цитата», 漢字 и ä.");
    EXPECT_EQ(tp::applyReplacements(text, {rule("нет", "да"), rule("cart", "x")}), text);
    // Only "carte" changes: "шел" differs from "шёл" in its letter, the precomposed "à" is not
    // "a", and "Ёж" sits inside the longer word "Ёжик".
    EXPECT_EQ(tp::normalizeTermCase(text, {"Ёж", "A", "Carte", "шел"}),
        "Ёжик шёл. e\u0301 à la Carte 👨‍👩‍👧 🇷🇺 — «цитата», 漢字 и ä.");
    EXPECT_EQ(tp::normalizeTermCase(text, {"Ёж", "A", "cart"}), text);
    // The emoji, the dash, and the joined emoji family each count as one word.
    EXPECT_EQ(tp::wordCount(text), 13);
}

TEST(TextPipeline, OnlyLettersAndNumbersHoldAWordTogether)
{
    // A combining mark is neither a letter nor a number, so a match may end before it.
    EXPECT_EQ(tp::applyReplacements("cafe\u0301", {rule("cafe", "X")}), "X\u0301");
    // The term replaces only the base letter; the combining mark after it is kept.
    EXPECT_EQ(tp::normalizeTermCase("e\u0301", {"E"}), "E\u0301");
}

TEST(TextPipeline, IsSafeToCallFromManyThreads)
{
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and every thread is joined before the results are
    // read.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = tp::removeFillers("эм, um ну ок", {"ru", "en"}); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, "Ну ок");
}
