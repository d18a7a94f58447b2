// The clean-up's output pinned byte for byte. Awkward inputs are checked
// against outputs written out here; generated texts (long ones against a large
// dictionary among them) against fingerprints of their outputs; and the step
// pipeline, in several recipes, against the clean-up functions called one
// after the other. The outputs were recorded from a build that processed the
// text one function at a time: however the processing is arranged, not a byte
// of them may change.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/settings/UserDictionary.h"
#include "core/text/StepPipeline.h"
#include "core/text/TextPipeline.h"
#include "core/tests/text/Fingerprint.h"

using namespace orvane;
namespace tp = orvane::TextPipeline;
using Step = Mode::Step;

namespace {

// Passed both in the step context and to removeFillers directly, so both paths use the same
// languages.
const std::vector<std::string> languages{"ru", "en"};

// Terms become entries with a form only; rules become entries with a replacement and a case flag.
// The random ids cannot change outputs compared against values recorded across runs.
UserDictionary dictionaryOf(const std::vector<std::string>& terms, const std::vector<Replacement>& rules)
{
    UserDictionary dictionary;
    for (const std::string& term : terms)
        dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), term));
    for (const Replacement& rule : rules)
        dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), rule.from, rule.to, rule.caseSensitive));
    return dictionary;
}

// Runs a recipe through the step pipeline, in a mode whose steps are that recipe. No AI factory is
// given, and none of the recipes used here holds an ai entry.
std::string pipeline(const std::string& text, const UserDictionary& dictionary, const std::vector<Step>& recipe)
{
    Mode mode = Mode::asIs();
    mode.steps = recipe;
    const TextContext context{mode, dictionary, languages, std::nullopt};
    return StepPipeline::run(StepPipeline::steps(recipe, nullptr), text, context, nullptr).text;
}

// The same recipe as the clean-up functions called one after the other.
std::string oneByOne(std::string text, const UserDictionary& dictionary, const std::vector<Step>& recipe)
{
    for (Step step : recipe) {
        switch (step) {
        case Step::fillers: text = tp::removeFillers(text, languages); break;
        case Step::replacements: text = tp::applyReplacements(text, dictionary.replacements()); break;
        case Step::termSpelling: text = tp::normalizeTermCase(text, dictionary.terms()); break;
        case Step::tidy: text = tp::tidy(text); break;
        // No rewrite in this comparison, so an ai entry leaves the text as it is.
        case Step::ai: break;
        }
    }
    return text;
}

// The as-is recipe, whose output is the first field recorded for every pinned case.
const std::vector<Step> defaultRecipe = Mode::asIs().recipe();

// Recipes that reorder, repeat and drop steps, used both for the fingerprints and for the
// one-by-one comparison.
const std::vector<std::vector<Step>> recipes{
    defaultRecipe,
    {Step::tidy, Step::replacements, Step::fillers, Step::termSpelling},
    {Step::replacements, Step::replacements, Step::tidy, Step::fillers, Step::tidy},
    {Step::termSpelling, Step::fillers},
    {Step::tidy, Step::tidy},
};

// The outputs of one input: the default pipeline, then each function alone.
struct Outputs {
    std::string pipeline;
    std::string fillers;
    std::string replacements;
    std::string terms;
    std::string tidy;

    // Field-by-field equality, so a mismatch reports the whole set of outputs.
    friend bool operator==(const Outputs&, const Outputs&) = default;
};

// Each function gets the raw input, never another function's output, so each field pins one
// function on its own. Only the first field runs the whole default recipe.
Outputs outputsOf(const std::string& text, const UserDictionary& dictionary)
{
    return Outputs{pipeline(text, dictionary, defaultRecipe), tp::removeFillers(text, languages),
        tp::applyReplacements(text, dictionary.replacements()), tp::normalizeTermCase(text, dictionary.terms()),
        tp::tidy(text)};
}

// Prints each output quoted on its own labelled line, so a failure shows which function changed.
std::ostream& operator<<(std::ostream& os, const Outputs& o)
{
    return os << "\n  pipeline     '" << o.pipeline << "'\n  fillers      '" << o.fillers << "'\n  replacements '"
              << o.replacements << "'\n  terms        '" << o.terms << "'\n  tidy         '" << o.tidy << "'";
}

using test::Fingerprint;

// The dictionary of the pinned cases: terms in several scripts and cases,
// phrases whose replacements bring punctuation, spaces or nothing.
const std::vector<std::string> pinnedTerms{
    "Kubernetes", "Графана", "iOS", "C++", "kubectl", "Straße", "ЁЖ", "e\u0301te\u0301", "x1"};
// Replacements that bring commas, a semicolon or only spaces, a case-sensitive one, an emoji form,
// and one whose replacement contains its own form.
const std::vector<Replacement> pinnedRules{
    Replacement{Uuid(), "жи пи ти", "GPT", false},
    Replacement{Uuid(), "gpt", "GPT", false},
    Replacement{Uuid(), "new york", "NYC", true},
    Replacement{Uuid(), "запятая", " , ", false},
    Replacement{Uuid(), "точка с запятой", " ;", false},
    Replacement{Uuid(), "удали", " ", false},
    Replacement{Uuid(), "эм это", "эм, это", false},
    Replacement{Uuid(), "привет", "  привет!привет", false},
    Replacement{Uuid(), "👍", "палец вверх", false},
};

// One input with its five recorded outputs, in the field order of Outputs.
struct PinnedCase {
    std::string input;
    Outputs expected;
};

// clang-format off
const std::vector<PinnedCase> pinnedCases{
    {"",
        {"",
         "",
         "",
         "",
         ""}},
    {"   ",
        {"",
         "",
         "   ",
         "   ",
         ""}},
    {" \t\n ",
        {"",
         "",
         " \t\n ",
         " \t\n ",
         ""}},
    {".,;:!?…",
        {".,;:!?…",
         ".,;:!?…",
         ".,;:!?…",
         ".,;:!?…",
         ".,;:!?…"}},
    {", ; : ну",
        {"Ну",
         "Ну",
         ", ; : ну",
         ", ; : ну",
         "Ну"}},
    {"\xff" "\xfe" " эм привет",
        {"\ufffd\ufffd привет! привет",
         "\ufffd\ufffd привет",
         "\ufffd\ufffd эм   привет!привет",
         "\ufffd\ufffd эм привет",
         "\ufffd\ufffd эм привет"}},
    {"кот\xd0" "",
        {"Кот\ufffd",
         "Кот\ufffd",
         "кот\ufffd",
         "кот\ufffd",
         "Кот\ufffd"}},
    {"\xc0" "\xaf" " um \xed" "\xa0" "\x80" " hmm \xf4" "\x90" "\x80" "\x80" " end",
        {"\ufffd\ufffd \ufffd\ufffd\ufffd \ufffd\ufffd\ufffd\ufffd end",
         "\ufffd\ufffd \ufffd\ufffd\ufffd \ufffd\ufffd\ufffd\ufffd end",
         "\ufffd\ufffd um \ufffd\ufffd\ufffd hmm \ufffd\ufffd\ufffd\ufffd end",
         "\ufffd\ufffd um \ufffd\ufffd\ufffd hmm \ufffd\ufffd\ufffd\ufffd end",
         "\ufffd\ufffd um \ufffd\ufffd\ufffd hmm \ufffd\ufffd\ufffd\ufffd end"}},
    {"\xed" "\xa0" "\xbd" "\xed" "\xb1" "\x8d" " ok",
        {"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd ok",
         "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd ok",
         "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd ok",
         "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd ok",
         "\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd ok"}},
    {"эм \xe2" "\x82" " um",
        {"\ufffd",
         "\ufffd",
         "эм \ufffd um",
         "эм \ufffd um",
         "Эм \ufffd um"}},
    {"Hello мир 世界 مرحبا 👍🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ straße İstanbul ﬁle",
        {"Hello мир 世界 مرحبا палец вверх🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ Straße İstanbul ﬁle",
         "Hello мир 世界 مرحبا 👍🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ straße İstanbul ﬁle",
         "Hello мир 世界 مرحبا палец вверх🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ straße İstanbul ﬁle",
         "Hello мир 世界 مرحبا 👍🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ Straße İstanbul ﬁle",
         "Hello мир 世界 مرحبا 👍🏽 e\u0301te\u0301 ΣΊΣΥΦΟΣ straße İstanbul ﬁle"}},
    {"kubernetes в начале и в конце kubernetes",
        {"Kubernetes в начале и в конце Kubernetes",
         "Kubernetes в начале и в конце kubernetes",
         "kubernetes в начале и в конце kubernetes",
         "Kubernetes в начале и в конце Kubernetes",
         "Kubernetes в начале и в конце kubernetes"}},
    {"(kubernetes) «графана», КУБЕРНЕТЕС? kubernetes.",
        {"(Kubernetes) «Графана», КУБЕРНЕТЕС? Kubernetes.",
         "(kubernetes) «графана», КУБЕРНЕТЕС? kubernetes.",
         "(kubernetes) «графана», КУБЕРНЕТЕС? kubernetes.",
         "(Kubernetes) «Графана», КУБЕРНЕТЕС? Kubernetes.",
         "(kubernetes) «графана», КУБЕРНЕТЕС? kubernetes."}},
    {"gpt жи  пи\nти GPTs жи пи ти.",
        {"GPT GPT GPTs GPT.",
         "Gpt жи пи\nти GPTs жи пи ти.",
         "GPT GPT GPTs GPT.",
         "GPT жи  пи\nти GPTs жи пи ти.",
         "Gpt жи пи\nти GPTs жи пи ти."}},
    {"эм, привет эм. ну эм… um,uh (эм) «эм» um—uh ээ!",
        {"Привет! привет. ну () «» —!",
         "Привет. ну () «» —!",
         "эм,   привет!привет эм. ну эм… um,uh (эм) «эм» um—uh ээ!",
         "эм, привет эм. ну эм… um,uh (эм) «эм» um—uh ээ!",
         "Эм, привет эм. ну эм… um, uh (эм) «эм» um—uh ээ!"}},
    {"new york New York new  york new yorker",
        {"New york New York NYC new yorker",
         "New york New York new york new yorker",
         "NYC New York NYC new yorker",
         "new york New York new  york new yorker",
         "New york New York new york new yorker"}},
    {"iphone и ios, IOS",
        {"Iphone и iOS, iOS",
         "Iphone и ios, IOS",
         "iphone и ios, IOS",
         "iphone и iOS, iOS",
         "Iphone и ios, IOS"}},
    {"c++ и C++ и c+++ и с++",
        {"C++ и C++ и C+++ и с++",
         "C++ и C++ и c+++ и с++",
         "c++ и C++ и c+++ и с++",
         "C++ и C++ и C+++ и с++",
         "C++ и C++ и c+++ и с++"}},
    {"ЭМ ммм ХМ АААЭМ Эмм",
        {"",
         "",
         "ЭМ ммм ХМ АААЭМ Эмм",
         "ЭМ ммм ХМ АААЭМ Эмм",
         "ЭМ ммм ХМ АААЭМ Эмм"}},
    {"a ,b ;c :d !e ?f …g",
        {"A, b; c:d! e? f…g",
         "A, b; c:d! e? f…g",
         "a ,b ;c :d !e ?f …g",
         "a ,b ;c :d !e ?f …g",
         "A, b; c:d! e? f…g"}},
    {"ß start",
        {"SS start",
         "SS start",
         "ß start",
         "ß start",
         "SS start"}},
    {"ǆemal и ǅ",
        {"Ǆemal и ǅ",
         "Ǆemal и ǅ",
         "ǆemal и ǅ",
         "ǆemal и ǅ",
         "Ǆemal и ǅ"}},
    {"удали это удали",
        {"Удали это удали",
         "Удали это удали",
         "удали это удали",
         "удали это удали",
         "Удали это удали"}},
    {"запятая тут запятая",
        {"Тут,",
         "Запятая тут запятая",
         " ,  тут  , ",
         "запятая тут запятая",
         "Запятая тут запятая"}},
    {"точка с запятой конец точка с  запятой",
        {"Конец;",
         "Точка с запятой конец точка с запятой",
         " ; конец  ;",
         "точка с запятой конец точка с  запятой",
         "Точка с запятой конец точка с запятой"}},
    {"\u00a0\u2028 эм \u2029",
        {"",
         "",
         "\u00a0\u2028 эм \u2029",
         "\u00a0\u2028 эм \u2029",
         "Эм"}},
    {"1эм эм1 _эм эм_ эм-эм",
        {"1эм эм1 __",
         "1эм эм1 __",
         "1эм эм1 _эм эм_ эм-эм",
         "1эм эм1 _эм эм_ эм-эм",
         "1эм эм1 _эм эм_ эм-эм"}},
    {"эм",
        {"",
         "",
         "эм",
         "эм",
         "Эм"}},
    {"um, kubernetes",
        {"Kubernetes",
         "Kubernetes",
         "um, kubernetes",
         "um, Kubernetes",
         "Um, kubernetes"}},
    {",эм, ,kubectl",
        {"Kubectl",
         "Kubectl",
         ",эм, ,kubectl",
         ",эм, ,kubectl",
         "Эм,, kubectl"}},
    {"kubectl",
        {"Kubectl",
         "Kubectl",
         "kubectl",
         "kubectl",
         "Kubectl"}},
    {"эм это",
        {"Это",
         "Это",
         "эм, это",
         "эм это",
         "Эм это"}},
    {"ёж еж ЁЖ Ёж ёжик",
        {"ЁЖ еж ЁЖ ЁЖ ёжик",
         "Ёж еж ЁЖ Ёж ёжик",
         "ёж еж ЁЖ Ёж ёжик",
         "ЁЖ еж ЁЖ ЁЖ ёжик",
         "Ёж еж ЁЖ Ёж ёжик"}},
    {"x1 X1 x1x 1x1",
        {"X1 x1 x1x 1x1",
         "X1 X1 x1x 1x1",
         "x1 X1 x1x 1x1",
         "x1 x1 x1x 1x1",
         "X1 X1 x1x 1x1"}},
    {"e\u0301te\u0301 ETE E\u0301TE\u0301",
        {"E\u0301te\u0301 ETE e\u0301te\u0301",
         "E\u0301te\u0301 ETE E\u0301TE\u0301",
         "e\u0301te\u0301 ETE E\u0301TE\u0301",
         "e\u0301te\u0301 ETE e\u0301te\u0301",
         "E\u0301te\u0301 ETE E\u0301TE\u0301"}},
    {"👍👍 👍 ok👍",
        {"Палец вверхпалец вверх палец вверх ok👍",
         "👍👍 👍 ok👍",
         "палец вверхпалец вверх палец вверх ok👍",
         "👍👍 👍 ok👍",
         "👍👍 👍 ok👍"}},
    {"привет",
        {"Привет! привет",
         "Привет",
         "  привет!привет",
         "привет",
         "Привет"}},
    {"  ,  ;  hmm,  \t\t  uh…… well  ",
        {"Well",
         "Well",
         "  ,  ;  hmm,  \t\t  uh…… well  ",
         "  ,  ;  hmm,  \t\t  uh…… well  ",
         "Hmm, uh…… well"}},
    {"wait !really ?yes ;no :maybe",
        {"Wait! really? yes; no:maybe",
         "Wait! really? yes; no:maybe",
         "wait !really ?yes ;no :maybe",
         "wait !really ?yes ;no :maybe",
         "Wait! really? yes; no:maybe"}},
    {"\x0d" "\n эм \x0d" "\n",
        {"",
         "",
         "\x0d" "\n эм \x0d" "\n",
         "\x0d" "\n эм \x0d" "\n",
         "Эм"}},
    {"STRASSE strasse straße",
        {"Straße Straße Straße",
         "STRASSE strasse straße",
         "STRASSE strasse straße",
         "Straße Straße Straße",
         "STRASSE strasse straße"}},
};
// clang-format on

// Pieces of generated texts: words of several scripts, fillers, dictionary
// words in other letter cases, punctuation, white space of every kind,
// ill-formed UTF-8.
const std::vector<std::string> pieces{"привет", "Мир", "КОТ", "ёлка", "Ёж", "hello", "World", "OK", "iPhone", "эм",
    "Эмм", "ээ", "ммм", "хм", "аэм", "um", "UMM", "uh", "hmm", "erm", "uhm", "эмблема", "umbrella", "kubernetes",
    "KUBERNETES", "графана", "жи", "пи", "ти", "gpt", "new", "york", "york ", "ios", "c++", "straße", "STRASSE",
    "e\u0301te\u0301", "👍", "👍🏽", "世界", "مرحبا", "ΣΊΣΥΦΟΣ", "İ", "ß", "ǆ", "ﬁ", "1", "42", "x1", "_", "-", "\u2014",
    " ", " ", " ", " ", "  ", "\t", "\n", "\r\n", "\u00a0", "\u2028", ",", ".", "!", "?", ";", ":", "\u2026", "«",
    "»", "(", ")", "\xff", "\xd0", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"};

// Builds a text of `count` items. Each is drawn either from the fixed pieces or from the
// dictionary words, and is sometimes followed by a space. Every choice is drawn from rng in a
// fixed order, so a given seed always builds the same texts; reordering the draws would change
// every text and so every recorded fingerprint.
std::string generatedText(std::mt19937& rng, const std::vector<std::string>& words, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        // rng() % 10 picks the source: 0 to 5 a fixed piece, 6 to 9 a dictionary word.
        const unsigned pick = rng() % 10;
        text += pick < 6 ? pieces[rng() % pieces.size()] : words[rng() % words.size()];
        // Two items in three get a trailing space; the rest run straight into the next item.
        if (rng() % 3 != 0)
            text += ' ';
    }
    return text;
}

// Glues together a few syllables that mix scripts, a filler, uppercase letters, a digit and a lone
// combining accent.
std::string inventedWord(std::mt19937& rng)
{
    static const std::vector<std::string> syllables{"ку", "бер", "не", "тес", "ku", "ber", "ne", "tes", "эм", "um",
        "ЁЖ", "Gra", "фа", "1", "\u0301"};
    std::string word;
    // The syllable count is drawn once as 1 + rng() % 3, so it is 1, 2 or 3.
    for (unsigned n = 1 + rng() % 3; n > 0; --n)
        word += syllables[rng() % syllables.size()];
    return word;
}

// A dictionary of `size` entries, one in five a replacement of one or two
// forms, and the words it is written with in other letter cases.
UserDictionary generatedDictionary(std::mt19937& rng, int size, std::vector<std::string>& words)
{
    UserDictionary dictionary;
    // Replacement texts: a word, an empty text, punctuation, spaces only, a filler, two words and
    // an emoji. A digit is appended to each.
    static const std::vector<std::string> texts{"Замена", "", " , ", "NYC!", "  ", "эм", "a b", "👍"};
    for (int i = 0; i < size; ++i) {
        std::string form = inventedWord(rng);
        // One form in three gets a second invented word, joined by a space or a hyphen.
        if (rng() % 3 == 0)
            form += (rng() % 2 ? " " : "-") + inventedWord(rng);
        // Every fifth entry (i = 4, 9, 14, …) is a replacement; about one in four of those is
        // case-sensitive.
        if (i % 5 == 4) {
            // For i = 4 the digit is "1", since 4 % 3 = 1.
            const std::string to = texts[rng() % texts.size()] + std::to_string(i % 3);
            dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), form, to, rng() % 4 == 0));
        } else {
            dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), form));
        }
        std::string spoken = form;
        // The spoken variant uppercases each ASCII lowercase letter on a coin flip. Bytes of
        // multi-byte UTF-8 lie outside 'a' to 'z', so other scripts are left alone.
        for (char& c : spoken) {
            if (c >= 'a' && c <= 'z' && rng() % 2)
                c = static_cast<char>(c - 'a' + 'A');
        }
        // Both the altered and the written form become words for the text generator.
        words.push_back(spoken);
        words.push_back(form);
    }
    return dictionary;
}

// One batch: texts of `length` pieces against a dictionary of `size` entries.
uint64_t batchFingerprint(std::mt19937& rng, int texts, int length, int size)
{
    // Filled by the dictionary builder, then extended with very long words.
    std::vector<std::string> words;
    const UserDictionary dictionary = generatedDictionary(rng, size, words);
    // Long runs of a single letter (3000, 2000 and 700 letters) give the steps very long tokens to
    // handle.
    words.push_back(std::string(3000, 'a'));
    words.push_back(std::string(2000, 'm'));
    std::string longFiller;
    for (int i = 0; i < 700; ++i)
        longFiller += "э";
    words.push_back(longFiller);
    Fingerprint fingerprint;
    for (int t = 0; t < texts; ++t) {
        // Each text has between 1 and `length` items.
        const std::string text = generatedText(rng, words, 1 + static_cast<int>(rng() % static_cast<unsigned>(length)));
        const Outputs o = outputsOf(text, dictionary);
        // Each of the five outputs, then each recipe's output, goes into one fingerprint in a
        // fixed order, so the batch's value covers all of them.
        for (const std::string* output : {&o.pipeline, &o.fillers, &o.replacements, &o.terms, &o.tidy})
            fingerprint.add(*output);
        for (const std::vector<Step>& recipe : recipes)
            fingerprint.add(pipeline(text, dictionary, recipe));
    }
    return fingerprint.value;
}

} // namespace

TEST(TextPipelineOutputs, AwkwardInputsGiveTheirRecordedOutputs)
{
    // Built once and shared by every pinned case.
    const UserDictionary dictionary = dictionaryOf(pinnedTerms, pinnedRules);
    for (const PinnedCase& c : pinnedCases)
        EXPECT_EQ(outputsOf(c.input, dictionary), c.expected) << "'" << c.input << "'";
}

TEST(TextPipelineOutputs, GeneratedTextsGiveTheirRecordedOutputs)
{
    // A fixed seed makes the texts, the dictionaries and so the fingerprints the same on every
    // run.
    std::mt19937 rng(33);
    std::vector<uint64_t> fingerprints;
    // Twelve batches of 40 texts, each up to 40 items long, against 12 dictionary entries.
    for (int batch = 0; batch < 12; ++batch)
        fingerprints.push_back(batchFingerprint(rng, 40, 40, 12));
    // Long dictations against a large dictionary.
    for (int batch = 0; batch < 2; ++batch)
        fingerprints.push_back(batchFingerprint(rng, 2, 2000, 500));
    // Recorded in batch order. They match only while the generation above draws from rng exactly
    // as it does now.
    const std::vector<uint64_t> recorded{
        0x83625733675ce7f0ULL,
        0xd584f013a4bcd31bULL,
        0xcc7f5d9b645d9e28ULL,
        0x239d302e34b6d387ULL,
        0xec50363693074b5fULL,
        0xcfa9959ab6a61ca8ULL,
        0x81a385620f29c034ULL,
        0x73b269aa3acb98bcULL,
        0x7cf507e87634037bULL,
        0x7668e4b05bbfa769ULL,
        0x0e1bc927d8f50935ULL,
        0xdb073ed36b545eb7ULL,
        0xf6caba9e9626ebdfULL,
        0x84747c1ba7b10a90ULL,
    };
    // A count mismatch stops the test before the comparison by index.
    ASSERT_EQ(fingerprints.size(), recorded.size());
    for (std::size_t batch = 0; batch < recorded.size(); ++batch)
        EXPECT_EQ(fingerprints[batch], recorded[batch]) << "batch " << batch;
}

TEST(TextPipelineOutputs, PipelineAgreesWithTheFunctionsOneByOne)
{
    // A different seed from the fingerprint test, so other texts are compared.
    std::mt19937 rng(34);
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> words;
        // Each round builds its own six-entry dictionary and a text of 1 to 30 items from its
        // words.
        const UserDictionary dictionary = generatedDictionary(rng, 6, words);
        const std::string text = generatedText(rng, words, 1 + static_cast<int>(rng() % 30));
        for (const std::vector<Step>& recipe : recipes)
            ASSERT_EQ(pipeline(text, dictionary, recipe), oneByOne(text, dictionary, recipe))
                << "round " << round << ": '" << text << "'";
    }
}
