// The dictionary steps checked against the plain form of their definition:
// one case-insensitive regular expression per rule, bounded by letters and
// numbers, replaced over the whole text. The fast paths must agree with it on
// any text, any rule order and any mix of scripts.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <unicode/regex.h>

#include "core/common/TextServices.h"
#include "core/text/Characters.h"
#include "core/text/TextPipeline.h"

using namespace orvane;

namespace {

icu::UnicodeString quoted(const icu::UnicodeString& text)
{
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        if (c < 0x80 && !u_isalnum(c) && c != u' ')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

icu::UnicodeString templateOf(const icu::UnicodeString& text)
{
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length(); ++i) {
        if (text.charAt(i) == u'$' || text.charAt(i) == u'\\')
            out.append(u'\\');
        out.append(text.charAt(i));
    }
    return out;
}

std::string replaceAll(
    const std::string& text, const std::string& literal, bool widen, bool caseSensitive, const std::string& with)
{
    icu::UnicodeString body = quoted(icu::UnicodeString::fromUTF8(literal));
    if (widen)
        body.findAndReplace(u" ", u"\\s+");
    // (The classes are the same with and without case folding; leaving them
    // out of it only saves compile time.)
    icu::UnicodeString pattern(u"(?<!(?-i:[\\p{L}\\p{N}]))");
    pattern.append(body).append(u"(?!(?-i:[\\p{L}\\p{N}]))");
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, caseSensitive ? 0 : UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    icu::UnicodeString out = matcher->replaceAll(templateOf(icu::UnicodeString::fromUTF8(with)), status);
    std::string utf8;
    return out.toUTF8String(utf8);
}

std::string regexReplaceAll(const std::string& text, const char16_t* pattern, const char16_t* with, uint32_t flags = 0)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, parseError, status));
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    icu::UnicodeString out = matcher->replaceAll(icu::UnicodeString(with), status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::string utf8;
    return out.toUTF8String(utf8);
}

// Tidying without raising the first letter.
std::string referenceSpacing(std::string text)
{
    text = regexReplaceAll(text, u"[ \\t]{2,}", u" ");
    text = regexReplaceAll(text, u" +([,.!?;:\u2026])", u"$1");
    text = regexReplaceAll(text, u"([,!?;])(?=[\\p{L}])", u"$1 ");
    text = regexReplaceAll(text, u"^[,;:\\s]+", u"");
    return TextServices::trimmed(text);
}

std::string referenceReplacements(std::string text, std::vector<Replacement> rules)
{
    std::stable_sort(rules.begin(), rules.end(), [](const Replacement& a, const Replacement& b) {
        return icu::UnicodeString::fromUTF8(a.from).countChar32() > icu::UnicodeString::fromUTF8(b.from).countChar32();
    });
    for (const Replacement& rule : rules) {
        if (!rule.from.empty())
            text = replaceAll(text, rule.from, true, rule.caseSensitive, rule.to);
    }
    return text;
}

std::string referenceTerms(std::string text, const std::vector<std::string>& terms)
{
    for (const std::string& term : terms) {
        if (!term.empty())
            text = replaceAll(text, term, false, false, term);
    }
    return text;
}

// Words whose letters fold one to one (the fast path applies) ...
const std::vector<std::string> simpleWords{"кот", "Кот", "КОТ", "котик", "ёж", "ЁЖ", "еж", "new", "New", "york", "YORK",
    "city", "c++", "C#", "a.b", "STRASSE", "ss", "istanbul", "cafe\u0301", "cafe", "x1", "1x", "$1", "\\", "👍",
    "e\u0301", "Σίσυφος", "ΣΊΣΥΦΟΣ", "FILE", "k", "\u212A", "ά", "a-b", "—", "ok", "OK", "Ok", "𝐀bc", "ABC"};
// ... and words that need full case folding.
const std::vector<std::string> complexWords{"straße", "İstanbul", "ﬁle", "ΐ"};
const std::vector<std::string> separators{" ", " ", " ", "  ", "\n", ", ", ". ", "-", "_", "\t", ""};

std::vector<std::string> vocabularyOf(bool complex)
{
    std::vector<std::string> words = simpleWords;
    if (complex)
        words.insert(words.end(), complexWords.begin(), complexWords.end());
    return words;
}

std::string randomText(std::mt19937& rng, const std::vector<std::string>& vocabulary, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += vocabulary[rng() % vocabulary.size()];
        text += separators[rng() % separators.size()];
    }
    return text;
}

std::string randomPhrase(std::mt19937& rng, const std::vector<std::string>& vocabulary)
{
    std::string phrase = vocabulary[rng() % vocabulary.size()];
    for (unsigned extra = rng() % 3; extra > 0; --extra)
        phrase += (rng() % 4 == 0 ? "-" : " ") + vocabulary[rng() % vocabulary.size()];
    return phrase;
}

} // namespace

TEST(TextPipelineReference, ReplacementsAgreeWithOneRegularExpressionPerRule)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::string> vocabulary = vocabularyOf(round % 3 == 0);
        const std::string text = randomText(rng, vocabulary, 1 + static_cast<int>(rng() % 30));
        std::vector<Replacement> rules;
        for (unsigned n = 1 + rng() % 8; n > 0; --n) {
            const std::string to = rng() % 5 == 0 ? "" : randomPhrase(rng, vocabulary);
            rules.push_back(Replacement{Uuid(), randomPhrase(rng, vocabulary), to, rng() % 3 == 0});
        }
        ASSERT_EQ(TextPipeline::applyReplacements(text, rules), referenceReplacements(text, rules))
            << "round " << round << ": " << text;
    }
}

TEST(TextPipelineReference, TermSpellingAgreesWithOneRegularExpressionPerTerm)
{
    std::mt19937 rng(12);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::string> vocabulary = vocabularyOf(round % 3 == 0);
        const std::string text = randomText(rng, vocabulary, 1 + static_cast<int>(rng() % 30));
        std::vector<std::string> terms;
        for (unsigned n = 1 + rng() % 8; n > 0; --n)
            terms.push_back(randomPhrase(rng, vocabulary));
        ASSERT_EQ(TextPipeline::normalizeTermCase(text, terms), referenceTerms(text, terms))
            << "round " << round << ": " << text;
    }
}

TEST(TextPipelineReference, TidyingAgreesWithItsRegularExpressions)
{
    const std::vector<std::string> pieces{" ", " ", "\t", "  ", "\n", ",", ".", "!", "?", ";", ":", "\u2026", "a", "Б",
        "ж", "1", "👍", "e\u0301", "\u00a0", "\u2028", "x", "İ", "ß", "«", "P", "ǆ", "\u0301", "\r\n"};
    std::mt19937 rng(13);
    // Short texts, and long ones that are read several units at a time.
    for (int round = 0; round < 700; ++round) {
        const unsigned longest = round < 500 ? 16 : 120;
        std::string text;
        for (unsigned n = rng() % longest; n > 0; --n)
            text += pieces[rng() % pieces.size()];
        const std::string tidied = TextPipeline::tidy(text);
        const std::string expected = referenceSpacing(text);
        // The first character is raised when it is lower case, unless the
        // second one is upper case.
        const auto want = Characters::split(expected);
        const bool raise = !want.empty() && Characters::isLowercase(want[0])
            && !(want.size() >= 2 && Characters::isUppercase(want[1]));
        const std::string raised
            = raise ? TextServices::uppercased(want[0]) + expected.substr(want[0].size()) : expected;
        EXPECT_EQ(tidied, raised) << "round " << round << ": '" << text << "'";
    }
}

// The filler removal of Russian and English: a filler, or fillers joined by
// hyphens, that neither a letter or number nor a word joined by a hyphen
// stands next to, with the commas, ellipses and white space after it.
constexpr const char16_t* fillerPattern
    = u"(?<![\\p{L}\\p{N}][\\-\u2010\u2011])(?<![\\p{L}\\p{N}])(?:э+|эм+|м{3,}|хм+|а+эм|um+|uh+|erm+|hmm+|uhm+)"
      u"(?:[\\-\u2010\u2011](?:э+|эм+|м{3,}|хм+|а+эм|um+|uh+|erm+|hmm+|uhm+))*"
      u"(?![\\p{L}\\p{N}])(?![\\-\u2010\u2011][\\p{L}\\p{N}])(?:[,\u2026]|\\.{3,})*\\s*";

TEST(TextPipelineReference, FillerRemovalAgreesWithItsRegularExpression)
{
    const std::vector<std::string> pieces{"эм", "Эмм", "ээ", "ммм", "мм", "хм", "ХММ", "аэм", "ааэм", "um", "Umm", "uh",
        "erm", "hmm", "uhm", "umbrella", "эмблема", "мама", "ok", "да", ",", "…", " ", " ", "  ", "\n", ".", "-", "1",
        "_"};
    std::mt19937 rng(14);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (unsigned n = rng() % 14; n > 0; --n)
            text += pieces[rng() % pieces.size()];
        const std::string removed = regexReplaceAll(text, fillerPattern, u"", UREGEX_CASE_INSENSITIVE);
        ASSERT_EQ(TextPipeline::removeFillers(text, {"ru", "en"}), TextPipeline::tidy(removed))
            << "round " << round << ": '" << text << "'";
    }
}

// Places where finding fillers by their words rather than by the pattern
// could go wrong: letter case in both scripts, ё, letters and numbers right
// before or after, punctuation and spaces around, fillers at either end,
// characters that case folding does not map one-to-one.
TEST(TextPipelineReference, FillerRemovalAgreesWithItsRegularExpressionAtWordEdges)
{
    const std::vector<std::string> texts{
        "ЭМ, это ЭММ работает ЭмМм",
        "Хм… ХМММ, хМ ммМ МмМм мм",
        "АААЭМ аэм аЭМ ааэмм",
        "UMMM, Uh UHM ErM hMm hm",
        "ёэм эмё ё эм ё, Ёэ",
        "эм",
        "  эм  ",
        "эм, привет эм",
        "привет, эм.",
        "ээ... ну ээ!",
        ",эм,, ,ээ , да",
        "эм1 1эм эм_ _эм эм-эм",
        "uh‑huh uh-uh um'",
        "передать э-э что",
        "so uh-huh fine",
        "это э... важно",
        "э-э-э, хм-хм… да",
        "м-м э‐эм э‑э-",
        "эм-то то-эм -эм эм- э--э ээ-1 1-ээ",
        "хм.... да ээ.. нет ээ. uh…... um-uh-hmm, ok",
        "эм\tэм\n\nээ   um    hmm",
        "hmm\u00a0hmm\u2028uh",
        "e\u0301м эм\u0301 э\u0301",
        "ẖmm uẖ hmẖ",
        "İm umİ ßum umß",
        "ｕｍ ＵＭ um👍 👍um",
        "эм…… um,,, …uh",
        "",
    };
    for (const std::string& text : texts) {
        const std::string removed = regexReplaceAll(text, fillerPattern, u"", UREGEX_CASE_INSENSITIVE);
        EXPECT_EQ(TextPipeline::removeFillers(text, {"ru", "en"}), TextPipeline::tidy(removed)) << "'" << text << "'";
    }
}

TEST(TextPipelineReference, RulesEndingInWhiteSpaceAgreeWithTheirRegularExpression)
{
    // Where such a match ends depends on the white space after it, not on its start alone.
    const std::vector<std::string> froms{"кот ", "new york ", "a\t", "ёж\n", "x  ", "C# "};
    const std::vector<std::string> texts{"кот  кот\tкотик кот", "New York  new\nyork  newyork", "a\ta\t\ta b",
        "ЁЖ\n\nёж ёжик", "x  x x   xx  ", "c# C#  C#", ""};
    for (const std::string& from : froms) {
        for (const bool caseSensitive : {false, true}) {
            const std::vector<Replacement> rules{Replacement{Uuid(), from, "[$1]", caseSensitive}};
            for (const std::string& text : texts)
                EXPECT_EQ(TextPipeline::applyReplacements(text, rules), referenceReplacements(text, rules))
                    << "'" << from << "' in '" << text << "'";
        }
    }
}
