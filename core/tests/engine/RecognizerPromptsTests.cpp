#include <gtest/gtest.h>

#include <string>

#include "core/common/TextServices.h"
#include "core/engine/RecognizerPrompts.h"

using namespace orvane;
namespace pb = orvane::PromptBuilder;

namespace {

const std::string ruSample = "Ну что, давай начнем. Я думаю, это хорошая идея, правда?";
const std::string enSample = "Well, let's begin. I think it's a good idea, right?";

} // namespace

TEST(RecognizerPrompts, ConstantsAndSamples)
{
    EXPECT_EQ(pb::hintChars, 400);
    EXPECT_EQ(pb::hintCharsWithContext, 200);
    EXPECT_EQ(pb::whisperPromptTokens, 223);
    EXPECT_EQ(pb::punctuationSamples(), (std::map<std::string, std::string>{{"ru", ruSample}, {"en", enSample}}));
    auto examples = pb::punctuationExamples();
    std::sort(examples.begin(), examples.end());
    EXPECT_EQ(examples, (std::vector<std::string>{enSample, ruSample}));
}

TEST(RecognizerPrompts, SpeechHintJoinsTermsWhileTheyFitTheBudget)
{
    const std::string ten = "abcdefghij";
    const std::string tenCyrillic = "ёжикитуман";
    struct Case {
        std::vector<std::string> terms;
        int limit;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{ten, tenCyrillic}, pb::hintChars, ten + ", " + tenCyrillic + "."},
        {{ten, "x"}, 12, ten + "."},               // the second candidate has 13 characters
        {{ten, "x"}, 13, ten + ", x."},            // the full stop is not counted
        {{ten + "k", "a", "b"}, 10, std::nullopt}, // a long first term stops the walk
        {{ten, ten + ten, "y"}, 15, ten + "."},    // later shorter terms are not tried
        {{}, 400, std::nullopt},
        {{"e\u0301\u0301"}, 1, "e\u0301\u0301."}, // one user-perceived character, three code points
        {{ten}, -5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pb::speechHint(c.terms, c.limit), c.expected) << c.limit;
}

TEST(RecognizerPrompts, PunctuationExampleFollowsTheFirstLanguage)
{
    EXPECT_EQ(pb::punctuationExample(LanguageSet({"en", "ru"})), enSample);
    EXPECT_EQ(pb::punctuationExample(LanguageSet::russianEnglish()), ruSample);
    EXPECT_EQ(pb::punctuationExample(LanguageSet({"de", "en"})), std::nullopt);
    EXPECT_EQ(pb::punctuationExample(LanguageSet({"EN"})), std::nullopt);
    EXPECT_EQ(pb::punctuationExample(LanguageSet::automatic()), std::nullopt);
}

TEST(RecognizerPrompts, RemovingTheEchoedSampleIgnoresCaseAndDiacritics)
{
    struct Case {
        std::optional<std::string> example;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {enSample, "WELL, LET'S BEGIN. I think it's a good idea, right? Send the report today",
            "Send the report today"},
        {enSample, "Send it now. I think it's a good idea, right? Thanks", "Send it now. Thanks"},
        {enSample, "i think it's a good idea, right?!, Okay", "Okay"},
        {ruSample, "Ну что, давай начнём. Купи хлеба", "Купи хлеба"},
        {ruSample, "я думаю, это хорошая идея, правда? Я ДУМАЮ, ЭТО ХОРОШАЯ ИДЕЯ, ПРАВДА? Пока", "Пока"},
        {std::nullopt, "  spaced  text \t", "  spaced  text \t"},
        {enSample, " \tnothing  to   remove\t \n", "nothing to  remove\t \n"},
        {enSample, "\n  line one  \n", "\n line one \n"},
        {std::string(""), " a  b ", "a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pb::removingPunctuationExample(c.example, c.text), c.expected) << c.text;
}

TEST(RecognizerPrompts, WhisperPromptShortensOnlyTheHint)
{
    auto tokens = [](int count, int first) {
        std::vector<int> v(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            v[static_cast<std::size_t>(i)] = first + i;
        return v;
    };
    const auto hint = tokens(250, 0);
    const auto style = tokens(20, 1000);
    const auto tail = tokens(10, 2000);

    const auto prompt = pb::whisperPrompt(hint, style, tail, pb::whisperPromptTokens);
    ASSERT_TRUE(prompt);
    std::vector<int> expected = tokens(193, 0);
    expected.insert(expected.end(), style.begin(), style.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(*prompt, expected);

    EXPECT_EQ(pb::whisperPrompt({}, {}, {}, 223), std::nullopt);
    EXPECT_EQ(pb::whisperPrompt(hint, tokens(230, 5000), {}, 223), tokens(230, 5000));
    EXPECT_EQ(pb::whisperPrompt(tokens(5, 0), {}, {}, 223), tokens(5, 0));
    EXPECT_EQ(pb::whisperPrompt(tokens(5, 0), {}, {}, 0), std::nullopt);
}

// A transcript that echoes the sample many times over: every echo goes, and
// the text is searched a fixed few times whatever the number of echoes (it
// was searched again from the start after each echo before, the square of
// its length). What the work is counted in, not the time it takes: the time
// is measured in bench/RecognizerPromptsBench.cpp.
TEST(RecognizerPrompts, ManyEchoesOfTheSampleGoInOnePass)
{
    for (const int echoes : {200, 1600}) {
        std::string text;
        for (int i = 0; i < echoes; ++i)
            text += (i % 2 ? ruSample : "НУ ЧТО, ДАВАЙ НАЧНЁМ. Я ДУМАЮ, ЭТО ХОРОШАЯ ИДЕЯ, ПРАВДА?") + std::string(" ");
        text += "Купи хлеба";
        const std::size_t before = TextServices::searchedBytes();
        EXPECT_EQ(pb::removingPunctuationExample(ruSample, text), "Купи хлеба") << echoes;
        const std::size_t searched = TextServices::searchedBytes() - before;
        EXPECT_GE(searched, text.size()) << echoes << " echoes: the text was read";
        EXPECT_LE(searched, 2 * text.size()) << echoes << " echoes: searched " << searched << " bytes of " << text.size();
    }

    // An echo that only forms once the one inside it is gone goes too.
    EXPECT_EQ(pb::removingPunctuationExample(enSample, "Well, let's Well, let's begin.begin. Done"), "Done");
}
