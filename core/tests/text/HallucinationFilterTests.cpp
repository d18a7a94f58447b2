/*
 * Tests HallucinationFilter::check. It takes a transcript, its duration, dictionary terms, an
 * optional hint and whether the engine hallucinates on silence, and returns a Verdict. The Verdict
 * is either ok with a cleaned text or rejected with a Reason. Cases cover blank text, credit
 * phrases, speech-rate limits, repeated sentences and word runs, and hint, dictionary and prompt
 * echoes. Further tests pin normalize, splitSentences, knownPhrases, the collapsing helpers and
 * the limits. A final test hashes every output over many texts with Fingerprint and pins the hash
 * and the count of each reason.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "core/engine/RecognizerPrompts.h"
#include "core/text/HallucinationFilter.h"
#include "core/tests/text/Fingerprint.h"

using namespace orvane;
namespace hf = orvane::HallucinationFilter;
using hf::Reason;
using hf::Verdict;

namespace orvane::HallucinationFilter {
// Lets gtest print a Verdict in failure messages, as rejected(reason) or ok("text").
void PrintTo(const Verdict& v, std::ostream* os)
{
    *os << (v.reason ? "rejected(" + std::string(name(*v.reason)) + ")" : "ok(\"" + v.text + "\")");
}
} // namespace orvane::HallucinationFilter

namespace {

// One check case; by default the duration is 5 s, with no terms and no hint.
struct FilterCase {
    std::string name;
    std::string transcript;
    bool hallucinatesOnSilence;
    Verdict expected;
    double duration = 5;
    std::vector<std::string> terms = {};
    std::optional<std::string> hint = std::nullopt;
};

// Numbered words such as "слово0 слово1" all differ. So neither sentence nor word-run collapsing
// shortens them, and only the word count matters.
std::string words(int count, std::string_view word = "слово")
{
    std::string text;
    // Appended piece by piece: g++ 12 at -O3 takes "…" + std::string for an
    // overlapping copy (a false -Wrestrict).
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text.append(word).append(std::to_string(i));
    }
    return text;
}

} // namespace

TEST(HallucinationFilter, ChecksTranscripts)
{
    // Twenty copies of one three-word sentence make 60 words, which in 1 s would fail the speed
    // test. They collapse to a single sentence first, so the text passes.
    std::string twentyTimes;
    for (int i = 0; i < 20; ++i)
        twentyTimes += "Я тебя слышу. ";

    // Speed cases at 6.5 words per second: 12 words in 1 s exceed the limit of 6.5, 12 in 2 s stay
    // under 13, and 14 in 2 s exceed it. A duration of 0 or below skips the test even for 200
    // words. Credits and trailing dots are handled only when the engine hallucinates on silence,
    // and a credit in the middle of a text stays.
    const std::vector<FilterCase> cases{
        {"blank", " \n\t\n ", false, Verdict::rejected(Reason::empty)},
        {"blank, silence engine", "\u2028 ", true, Verdict::rejected(Reason::empty)},
        {"credit phrase then dots", "Продолжение следует...", true, Verdict::rejected(Reason::knownPhrase)},
        {"trailing credit dropped", "Привет, как дела? Спасибо за просмотр!", true, Verdict::ok("Привет, как дела?")},
        {"phrase with a short tail", "Thanks for watching and see you next time", true,
            Verdict::rejected(Reason::knownPhrase)},
        {"phrase with a long tail is speech", "Thanks for watching the whole presentation about the quarterly numbers",
            true, Verdict::ok("Thanks for watching the whole presentation about the quarterly numbers")},
        {"dots alone", "...", true, Verdict::rejected(Reason::knownPhrase)},
        {"ё and punctuation", "«Субтитры создавал DimaTorzok»", true, Verdict::rejected(Reason::knownPhrase)},
        {"several credits", "Субтитры сделал DimaTorzok. Редактор субтитров А.Семкин Корректор. Ставьте лайки!", true,
            Verdict::rejected(Reason::knownPhrase)},
        {"a surname at the end is speech", "Хорошо. Егорова придёт завтра.", true,
            Verdict::ok("Хорошо. Егорова придёт завтра.")},
        {"trailing dots dropped", "Hello...", true, Verdict::ok("Hello.")},
        {"trailing dots kept", "Hello...", false, Verdict::ok("Hello...")},
        {"no credit test on other engines", "Thanks for watching", false, Verdict::ok("Thanks for watching")},
        {"a credit phrase in the middle stays", "Спасибо за просмотр. А теперь к делу", true,
            Verdict::ok("Спасибо за просмотр. А теперь к делу")},
        {"nothing dropped keeps the spacing", "Ну... давай", true, Verdict::ok("Ну... давай")},
        {"12 words in 1 s", words(12), false, Verdict::rejected(Reason::unrealisticSpeed), 1},
        {"12 words in 2 s", words(12), false, Verdict::ok(words(12)), 2},
        {"14 words in 2 s", words(14), false, Verdict::rejected(Reason::unrealisticSpeed), 2},
        {"10 words in 0.1 s", words(10), false, Verdict::ok(words(10)), 0.1},
        {"no duration", words(200), false, Verdict::ok(words(200)), 0},
        {"negative duration", words(200), false, Verdict::ok(words(200)), -1},
        {"three equal sentences", "Да. Да. Да.", false, Verdict::ok("Да.")},
        {"two equal sentences", "Да. Да.", false, Verdict::ok("Да. Да.")},
        {"equal sentences apart stay", "Да. Нет. Да.", false, Verdict::ok("Да. Нет. Да.")},
        {"sentence repeats differ in case and marks", "Ок! ок. ОК? Всё", false, Verdict::ok("Ок! Всё")},
        {"word run of four", "no no no no way", false, Verdict::ok("no way")},
        {"word run of three", "no no no way", false, Verdict::ok("no no no way")},
        {"dashes are no words", "— — — — ok", false, Verdict::ok("— — — — ok")},
        {"run keeps its last word", "да, да, да, да!", false, Verdict::ok("да!")},
        {"repeats collapse before the speed test", twentyTimes, false, Verdict::ok("Я тебя слышу."), 1},
        {"hint echo", "kubernetes grafana", false, Verdict::rejected(Reason::hintEcho), 5, {}, "Kubernetes, Grafana."},
        {"empty hint is no echo", "...", false, Verdict::ok("..."), 5, {}, ""},
        {"dictionary echo", "Grafana, Kubernetes.", false, Verdict::rejected(Reason::dictionaryEcho), 5,
            {"Kubernetes", "Grafana"}},
        {"one dictionary word", "Grafana", false, Verdict::ok("Grafana"), 5, {"Kubernetes", "Grafana"}},
        {"one term: no dictionary test", "Grafana Grafana", false, Verdict::ok("Grafana Grafana"), 5, {"Grafana"}},
        {"terms in a sentence", "Открой Grafana и Kubernetes", false, Verdict::ok("Открой Grafana и Kubernetes"), 5,
            {"Kubernetes", "Grafana"}},
        {"words of multi-word terms", "Visual Code", false, Verdict::rejected(Reason::dictionaryEcho), 5,
            {"Visual Studio Code", "Ёжик"}},
        {"prompt echo", "Ну что, давай начнём! Я думаю, это хорошая идея, правда?", true,
            Verdict::rejected(Reason::promptEcho)},
        {"prompt echo only on silence engines", "Well, let's begin. I think it's a good idea, right?", false,
            Verdict::ok("Well, let's begin. I think it's a good idea, right?")},
        {"real speech", "  Привет! Это Orvane 👋, e\u0301 и ёлка.  ", true,
            Verdict::ok("Привет! Это Orvane 👋, e\u0301 и ёлка.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hf::check(c.transcript, c.duration, c.terms, c.hint, c.hallucinatesOnSilence), c.expected) << c.name;
}

TEST(HallucinationFilter, PromptExamplesAreRecognised)
{
    // Each prompt punctuation example is a prompt echo on an engine that hallucinates on silence,
    // and passes on any other engine.
    for (const std::string& example : PromptBuilder::punctuationExamples()) {
        EXPECT_EQ(hf::check(example, 5, {}, std::nullopt, true), Verdict::rejected(Reason::promptEcho)) << example;
        EXPECT_TRUE(hf::check(example, 5, {}, std::nullopt, false).isOk()) << example;
    }
}

TEST(HallucinationFilter, NormalForm)
{
    // normalize lower-cases text, folds ё to е, turns punctuation, symbols, underscores and white
    // space into single spaces, and trims the ends. Combining marks stay, ½ and ² vanish, and №5
    // keeps only its digit.
    EXPECT_EQ(hf::normalize("Спасибо  за просмотр!"), "спасибо за просмотр");
    EXPECT_EQ(hf::normalize("ЁЛКА, ёж"), "елка еж");
    EXPECT_EQ(hf::normalize("... — !"), "");
    EXPECT_EQ(hf::normalize("amara.org"), "amara org");
    EXPECT_EQ(hf::normalize("Ca\u0301fe\u0301 №5 ½ 👍 x²"), "ca\u0301fe\u0301 5 x");
    EXPECT_EQ(hf::normalize("Hello_world\ttab\nline"), "hello world tab line");
    // The edges of the letters told without Unicode properties, and beside them.
    EXPECT_EQ(hf::normalize("AZaz09@[`{ АЯая ЀЂЏѐџ Ѣ"), "azaz09 аяая ѐђџѐџ ѣ");
}

TEST(HallucinationFilter, Sentences)
{
    // Every closing mark ends a sentence of its own, so "Wait..." gives three pieces. Pieces are
    // trimmed but keep inner line breaks, and an emoji right after a mark opens the next piece.
    EXPECT_EQ(hf::splitSentences("Wait..."), (std::vector<std::string>{"Wait.", ".", "."}));
    EXPECT_EQ(hf::splitSentences("  Да! \t Нет?  Может…  быть "),
        (std::vector<std::string>{"Да!", "Нет?", "Может…", "быть"}));
    EXPECT_EQ(hf::splitSentences("a\n. b"), (std::vector<std::string>{"a\n.", "b"}));
    // A mark that a combining character or a joiner extends closes nothing.
    EXPECT_EQ(
        hf::splitSentences("a.\u0301 b. c!\u200D d? e"), (std::vector<std::string>{"a.\u0301 b.", "c!\u200D d?", "e"}));
    EXPECT_EQ(hf::splitSentences("Привет!👋 Да…"), (std::vector<std::string>{"Привет!", "👋 Да…"}));
    EXPECT_TRUE(hf::splitSentences("").empty());
    EXPECT_TRUE(hf::splitSentences("   ").empty());
}

TEST(HallucinationFilter, KnownPhrases)
{
    // The list holds 18 phrases, each already in normal form. The Russian ones fill entries 0 to 7
    // and the English ones 11 to 17.
    ASSERT_EQ(hf::knownPhrases().size(), 18u);
    const std::vector<std::string> fixed{
        "продолжение следует",
        "спасибо за просмотр",
        "субтитры сделал",
        "субтитры создавал",
        "редактор субтитров",
        "субтитры подготовлены",
        "подписывайтесь на канал",
        "ставьте лайки",
    };
    const std::vector<std::string> english{
        "thanks for watching",
        "thank you for watching",
        "subtitles by",
        "please subscribe",
        "like and subscribe",
        "transcribed by",
        "subscribe to my channel",
    };
    // Entries 9 to 11 name subtitle credits; the others stand at their places.
    EXPECT_EQ(std::vector<std::string>(hf::knownPhrases().begin(), hf::knownPhrases().begin() + 8), fixed);
    EXPECT_EQ(std::vector<std::string>(hf::knownPhrases().begin() + 11, hf::knownPhrases().end()), english);
    for (const std::string& phrase : hf::knownPhrases())
        EXPECT_EQ(hf::normalize(phrase), phrase);
    EXPECT_TRUE(hf::isKnownPhrase("Подписывайтесь на канал!"));
    // Dots alone count as a known phrase even though they normalize to the empty string. A phrase
    // counts only at the start of the text, so "Мы ставьте лайки" does not count.
    EXPECT_TRUE(hf::isKnownPhrase("..."));
    EXPECT_TRUE(hf::isKnownPhrase("Субтитры сделалиxyz")); // a plain prefix, not a word
    EXPECT_FALSE(hf::isKnownPhrase("Мы ставьте лайки"));
    // 19 characters of phrase plus a tail: 58 characters count, 59 do not.
    EXPECT_TRUE(hf::isKnownPhrase("thanks for watching " + std::string(38, 'x')));
    EXPECT_FALSE(hf::isKnownPhrase("thanks for watching " + std::string(39, 'x')));
    // A combining mark right after the phrase belongs to its last letter.
    EXPECT_FALSE(hf::isKnownPhrase("ставьте лайки\u0301"));
}

TEST(HallucinationFilter, Collapsing)
{
    // Adjacent sentences that are equal after normalization collapse to their first. Here each run
    // keeps one sentence, and the final "Раз." stays because it is not next to the first.
    EXPECT_EQ(hf::collapseRepeatedSentences("Раз. Раз. Два. Два. Два. Раз."), "Раз. Два. Раз.");
    EXPECT_EQ(hf::collapseRepeatedSentences("Раз.  Два.   Три."), "Раз.  Два.   Три.");
    // The dots between the repeats are sentences of their own, so nothing is adjacent.
    EXPECT_EQ(hf::collapseRepeatedSentences("Ну... ну... ну..."), "Ну... ну... ну...");
    // "Ну..." splits into "Ну.", "." and ".". The three "Ну." merge into one and the two lone dots
    // remain.
    EXPECT_EQ(hf::collapseRepeatedSentences("Ну. Ну. Ну..."), "Ну. . .");
    EXPECT_EQ(hf::collapseWordRuns("a  b c  d"), "a  b c  d");
    // A run of four or more equal words becomes its last word with its punctuation, so six "ха"
    // give one. Words compare without case or marks, and a run broken by a line break is not
    // joined.
    EXPECT_EQ(hf::collapseWordRuns("ха ха ха ха ха ха конец"), "ха конец");
    EXPECT_EQ(hf::collapseWordRuns("раз\nраз раз раз"), "раз\nраз раз раз");
    EXPECT_EQ(hf::collapseWordRuns("Раз раз, РАЗ раз! два два два два"), "раз! два");
}

TEST(HallucinationFilter, Limits)
{
    EXPECT_EQ(hf::maxWordsPerSecond, 6.5);
    EXPECT_EQ(hf::minWordsJudged, 10);
    // 6.5 words per second: 32 words fit 5 s (limit 32.5), 33 do not.
    EXPECT_TRUE(hf::check(words(32), 5, {}, std::nullopt, false).isOk());
    EXPECT_EQ(hf::check(words(33), 5, {}, std::nullopt, false), Verdict::rejected(Reason::unrealisticSpeed));
}

TEST(HallucinationFilter, ReasonNames)
{
    // The names are pinned because PrintTo, described and the reason counts below all rely on
    // them.
    EXPECT_EQ(hf::name(Reason::empty), "empty");
    EXPECT_EQ(hf::name(Reason::knownPhrase), "knownPhrase");
    EXPECT_EQ(hf::name(Reason::unrealisticSpeed), "unrealisticSpeed");
    EXPECT_EQ(hf::name(Reason::hintEcho), "hintEcho");
    EXPECT_EQ(hf::name(Reason::dictionaryEcho), "dictionaryEcho");
    EXPECT_EQ(hf::name(Reason::promptEcho), "promptEcho");
}

namespace {

using test::Fingerprint;

// Texts that are awkward for the check: repeats next to marks, credits at the
// end, letters that lower-case by their context, marks that a combining
// character extends, invalid bytes, white space other than the space.
std::vector<std::string> awkwardTexts()
{
    return {
        "",
        " ",
        ".",
        "Да. Да. Да. Нет! нет? НЕТ… ок",
        "Раз раз раз раз. Раз раз раз раз. Раз раз раз раз.",
        "ха ха\tха ха ха",
        "ха, ха. ха! ха? ха… ха",
        "Привет. Спасибо за просмотр! Продолжение следует...",
        "Субтитры сделал DimaTorzok. Субтитры сделал DimaTorzok. Субтитры сделал DimaTorzok.",
        "ΣΊΣΥΦΟΣ σίσυφος. ΣΊΣΥΦΟΣ σίσυφοσ. ΣΊΣΥΦΟΣ σίσυφος.",
        "İstanbul İSTANBUL istanbul i̇stanbul",
        "a.\u0301 b. a.\u0301 b. a.\u0301 b.",
        "e\u0301 e\u0301 e\u0301 e\u0301 cafe\u0301. Cafe\u0301. CAFE\u0301.",
        "\xD0 \xD0 \xD0 \xD0 \xFF\xFE. \xFF\xFE. \xFF\xFE.",
        "\xE2\x80 ставьте лайки\xE2\x80. x\xC3",
        "👍 👍 👍 👍. 👍! 👍?",
        "Ёлка ёлка ЕЛКА елка. Ёж. ёж. ЕЖ.",
        "Kubernetes Grafana kubernetes",
        "xkuber0 жкуфа1 xkuber0",
        "Thanks for watching. Thanks for watching! Thanks for watching?",
        "Ну что, давай начнём! Я думаю, это хорошая идея, правда?",
        "  \t Hello   world \u00A0 again\u2028line\u3000end  ",
        "١٢٣ ٤٥٦. ١٢٣ ٤٥٦. ١٢٣ ٤٥٦.",
        "\u0600. \u0600. \u0600.",
        "word! \u200D word! \u200D word!",
        "AZaz09@[`{ АЯая ЀЂЏѐџ Ѣ Straße STRASSE ﬁne",
    };
}

// Seeded texts of a few words to 2,000: Cyrillic, Latin and mixed words,
// dictionary terms, punctuation, repeats and credits.
std::vector<std::string> generatedTexts(const std::vector<std::string>& terms)
{
    const std::vector<std::string> cyrillic{"привет", "Сегодня", "мы", "ОБСУЖДАЕМ", "ёлка", "Ёж", "релиз", "и", "да"};
    const std::vector<std::string> latin{"hello", "Team", "the", "DEPLOYMENT", "went", "well", "i", "ok", "cafe\u0301"};
    const std::vector<std::string> other{"👍", "x²", "№5", "—", "e\u0301te\u0301", "Σίσυφος", "ΣΊΣΥΦΟΣ", "İi", "٣",
        "Straße", "\u00A0", "\t", "\n", "спасибо за просмотр", "thanks for watching", "\xD1", "a_b", "1,5"};
    const std::vector<std::string> marks{".", "!", "?", "…", "...", ",", ";", ":", "!?", "", "", "", "", ""};
    // A fixed seed keeps the generated texts, and with them the pinned fingerprint, the same on
    // every run.
    std::mt19937 rng(51);
    std::vector<std::string> texts;
    // Twelve lengths with seven variants each give 84 texts. terms must not be empty, since every
    // variant can index it.
    for (const int length : {1, 2, 3, 5, 8, 13, 25, 25, 40, 100, 2000, 2000}) {
        for (int variant = 0; variant < 7; ++variant) {
            std::string text;
            std::string last;
            for (int i = 0; i < length; ++i) {
                std::string word;
                const unsigned pick = rng() % 100;
                // Variant 1 uses Cyrillic and variant 2 Latin words for 60% of picks, and variant
                // 3 uses only terms. Other picks take a repeat of the last word 10% of the time,
                // then Cyrillic, Latin, terms and other by the remaining ranges of pick.
                if (variant == 1 && pick < 60)
                    word = cyrillic[rng() % cyrillic.size()];
                else if (variant == 2 && pick < 60)
                    word = latin[rng() % latin.size()];
                else if (variant == 3)
                    word = terms[rng() % terms.size()];
                else if (pick < 10 && !last.empty())
                    word = last; // a repeat
                else if (pick < 45)
                    word = cyrillic[rng() % cyrillic.size()];
                else if (pick < 75)
                    word = latin[rng() % latin.size()];
                else if (pick < 85)
                    word = terms[rng() % terms.size()];
                else
                    word = other[rng() % other.size()];
                last = word;
                if (i)
                    text += rng() % 23 == 0 ? "  " : " ";
                text += word;
                // Five of the fourteen marks are empty, so about a third of the words carry no
                // mark.
                text += marks[rng() % marks.size()];
            }
            // Variant 4 ends with a credit, variant 5 repeats the whole text three times, and
            // variant 6 ends with a run of five equal words.
            if (variant == 4)
                text += " Спасибо за просмотр!";
            if (variant == 5) {
                const std::string sentence = text;
                text += ' ' + sentence + ' ' + sentence;
            }
            if (variant == 6)
                text += " да да да да да.";
            texts.push_back(text);
        }
    }
    return texts;
}

// A verdict as one string for the fingerprint: the reason name when rejected, the cleaned text
// when ok.
std::string described(const Verdict& verdict)
{
    return verdict.reason ? "rejected " + std::string(hf::name(*verdict.reason)) : "ok " + verdict.text;
}

} // namespace

// The decisions and texts of the check and its parts over awkward and seeded
// texts, with and without terms, hint, duration and credits, pinned as they
// were made by the plain form of the check: a faster form must agree byte for
// byte.
TEST(HallucinationFilter, DecisionsArePinned)
{
    // The terms include a multi-word term, Greek capitals and combining marks, so the dictionary
    // echo test meets awkward letters.
    const std::vector<std::string> terms{
        "Kubernetes", "Grafana", "Visual Studio Code", "Ёжик", "xkuber0", "жкуфа1", "ΣΊΣΥΦΟΣ", "e\u0301te\u0301"};
    std::vector<std::string> texts = awkwardTexts();
    const std::vector<std::string> generated = generatedTexts(terms);
    texts.insert(texts.end(), generated.begin(), generated.end());
    for (const std::string& example : PromptBuilder::punctuationExamples())
        texts.push_back(example);

    Fingerprint fingerprint;
    std::map<std::string, int> reasons;
    for (const std::string& text : texts) {
        // Each part's output goes into the fingerprint separately, so a change in any one of them
        // changes the hash.
        fingerprint.add(hf::normalize(text));
        for (const std::string& sentence : hf::splitSentences(text))
            fingerprint.add(sentence);
        fingerprint.add(hf::collapseRepeatedSentences(text));
        fingerprint.add(hf::collapseWordRuns(text));
        fingerprint.add(hf::isKnownPhrase(text) ? "known" : "unknown");
        std::optional<std::string> hint;
        // The hint follows text length mod 7: the text itself when 0, so that it echoes; a fixed
        // two-term hint when 1; none otherwise.
        if (text.size() % 7 == 0)
            hint = text;
        else if (text.size() % 7 == 1)
            hint = "Kubernetes, Grafana.";
        // Twelve verdicts per text: two silence settings, three durations, and the dictionary
        // either empty or full.
        for (const bool silence : {false, true}) {
            for (const double duration : {0.0, 2.0, 600.0}) {
                for (const auto& dictionary : {std::vector<std::string>{}, terms}) {
                    const Verdict verdict = hf::check(text, duration, dictionary, hint, silence);
                    fingerprint.add(described(verdict));
                    ++reasons[verdict.reason ? std::string(hf::name(*verdict.reason)) : "ok"];
                }
            }
        }
    }
    // The counts sum to 1344, twelve for each text, and show which kind of decision moved when the
    // fingerprint changes.
    EXPECT_EQ(reasons,
        (std::map<std::string, int>{{"dictionaryEcho", 56}, {"empty", 24}, {"hintEcho", 90}, {"knownPhrase", 42},
            {"ok", 924}, {"promptEcho", 6}, {"unrealisticSpeed", 202}}));
    EXPECT_EQ(fingerprint.value, 9873309992576517419ULL);
}
