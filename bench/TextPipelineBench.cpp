// The clean-up of one long dictation: a 2,000-word transcript in Russian and
// English with fillers, dictionary words in the wrong case and phrases to be
// replaced, against a 500-entry user dictionary. The whole text-step pipeline
// without the language model first, then each clean-up function alone.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/settings/UserDictionary.h"
#include "core/text/HallucinationFilter.h"
#include "core/text/StepPipeline.h"
#include "core/text/TextPipeline.h"

using namespace orvane;

namespace {

// The two pools pair up index by index, and both feed invented().
const std::vector<std::string> latinSyllables{"ku", "ber", "ne", "tes", "gra", "fa", "na", "do", "ker", "pro", "me",
    "the", "us", "zen", "tal", "vor", "lin", "qua", "rex", "mo"};
const std::vector<std::string> cyrillicSyllables{"ку", "бер", "не", "тес", "гра", "фа", "на", "до", "кер", "про", "ме",
    "те", "ус", "зен", "тал", "вор", "лин", "ква", "рекс", "мо"};

// A word of 2 to 4 syllables, since rng() % 3 gives 0, 1 or 2; each call advances the shared
// generator, so call order fixes the corpus.
std::string invented(std::mt19937& rng, const std::vector<std::string>& syllables)
{
    std::string word;
    const int count = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < count; ++i)
        word += syllables[rng() % syllables.size()];
    return word;
}

// The spoken lists hold the forms that the transcript uses, so the pipeline finds matching
// dictionary entries in it.
struct Corpus {
    UserDictionary dictionary;
    std::vector<std::string> spokenTerms;   // dictionary words as an engine writes them
    std::vector<std::string> spokenPhrases; // forms of replacement entries
    std::string transcript;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus corpus;
        // A fixed seed gives the same dictionary and transcript on every run, so timings can be
        // compared.
        std::mt19937 rng(2024);
        // 400 terms, half Latin and half Cyrillic, in their own spelling.
        for (int i = 0; corpus.dictionary.entries.size() < 400; ++i) {
            // The loop runs until the dictionary holds 400 entries, not for a fixed count of i,
            // and alternates the alphabet by i.
            const bool latin = i % 2 == 0;
            std::string word = invented(rng, latin ? latinSyllables : cyrillicSyllables) + std::to_string(i % 7);
            // The stored spelling starts with a capital X or Ж, while the spoken form recorded
            // below starts lower-case, which gives normalizeTermCase a wrong case to fix.
            std::string spelled = latin ? "X" + word : "Ж" + word;
            corpus.dictionary.addTerm(spelled);
            if (i % 8 == 0)
                corpus.spokenTerms.push_back(latin ? "x" + word : "ж" + word);
        }
        // 100 replacement entries of one to three two-word forms.
        for (int i = 0; corpus.dictionary.entries.size() < 500; ++i) {
            std::vector<std::string> forms;
            // One, two or three forms in turn: i = 0, 1, 2 give 1, 2, 3 forms, and i = 3 starts
            // over at 1.
            const int count = 1 + i % 3;
            for (int f = 0; f < count; ++f)
                forms.push_back(invented(rng, cyrillicSyllables) + " " + invented(rng, latinSyllables));
            corpus.dictionary.add(forms, "Замена " + std::to_string(i));
            // Every fifth entry gives its first form to the transcript; each form is two words, a
            // Cyrillic one and a Latin one.
            if (i % 5 == 0)
                corpus.spokenPhrases.push_back(forms.front());
        }

        // Mixed Russian and English words, an emoji and a word written with combining accents, so
        // the text holds multi-byte and decomposed characters.
        const std::vector<std::string> common{"привет", "сегодня", "мы", "обсуждаем", "новый", "релиз", "и", "его",
            "функции", "значит", "это", "работает", "быстро", "логи", "метрики", "ёлка", "сервер", "команда", "задача",
            "hello", "team", "the", "deployment", "went", "well", "we", "need", "to", "check", "release", "notes", "👍",
            "e\u0301te\u0301"};
        // Fillers come with and without attached punctuation, so removal must deal with a trailing
        // comma or ellipsis.
        const std::vector<std::string> fillers{"эм,", "ээ", "um,", "hmm", "ммм…", "uh"};
        for (int i = 0; i < 2000; ++i) {
            // Every 17th gap gets a stray comma between spaces, for tidy() to collapse.
            if (i)
                corpus.transcript += i % 17 == 0 ? " , " : " ";
            // Out of 0..99: 0–3 a filler, 4–7 a spoken term, 8 a replacement phrase, 9–99 a common
            // word; about 4%, 4%, 1% and 91%.
            const unsigned pick = rng() % 100;
            if (pick < 4)
                corpus.transcript += fillers[rng() % fillers.size()];
            else if (pick < 8)
                corpus.transcript += corpus.spokenTerms[rng() % corpus.spokenTerms.size()];
            else if (pick < 9)
                corpus.transcript += corpus.spokenPhrases[rng() % corpus.spokenPhrases.size()];
            else
                corpus.transcript += common[rng() % common.size()];
            // A full stop after every twelfth word makes sentence boundaries.
            if (i % 12 == 11)
                corpus.transcript += '.';
        }
        return corpus;
    }();
    return c;
}

// The recipe of a mode without the language model: fillers, replacements,
// term spelling, tidying.
void BM_StepPipelineWithoutLanguageModel(benchmark::State& state)
{
    const Corpus& c = corpus();
    const TextContext context{Mode::asIs(), c.dictionary, {"ru", "en"}, std::nullopt};
    // The steps are built once, outside the loop, so only running them is timed.
    const auto steps = StepPipeline::steps(Mode::asIs().recipe(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(StepPipeline::run(steps, c.transcript, context, nullptr));
    // A fixed count, not a rate; replacement phrases add a second word to some slots, so there are
    // somewhat more tokens than that.
    state.counters["words"] = 2000;
}
BENCHMARK(BM_StepPipelineWithoutLanguageModel)->Unit(benchmark::kMicrosecond);

void BM_RemoveFillers(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPipeline::removeFillers(c.transcript, {"ru", "en"}));
}
BENCHMARK(BM_RemoveFillers)->Unit(benchmark::kMicrosecond);

void BM_ApplyReplacements(benchmark::State& state)
{
    const Corpus& c = corpus();
    // The rules are taken from the dictionary before the loop, so their extraction is not timed.
    const std::vector<Replacement> rules = c.dictionary.replacements();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPipeline::applyReplacements(c.transcript, rules));
}
BENCHMARK(BM_ApplyReplacements)->Unit(benchmark::kMicrosecond);

void BM_NormalizeTermCase(benchmark::State& state)
{
    const Corpus& c = corpus();
    // As above, the term list is built once and only the normalisation is timed.
    const std::vector<std::string> terms = c.dictionary.terms();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPipeline::normalizeTermCase(c.transcript, terms));
}
BENCHMARK(BM_NormalizeTermCase)->Unit(benchmark::kMicrosecond);

void BM_Tidy(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPipeline::tidy(c.transcript));
}
BENCHMARK(BM_Tidy)->Unit(benchmark::kMicrosecond);

void BM_HallucinationCheck(benchmark::State& state)
{
    const Corpus& c = corpus();
    const std::vector<std::string> terms = c.dictionary.terms();
    for (auto _ : state)
        benchmark::DoNotOptimize(HallucinationFilter::check(c.transcript, 600, terms, std::nullopt, true));
}
BENCHMARK(BM_HallucinationCheck)->Unit(benchmark::kMicrosecond);

// The first 25 words of the transcript: an everyday dictation, where what the
// check prepares from the dictionary would cost the most if made each time.
std::string shortTranscript()
{
    // Counts spaces, so a stray comma or a two-word phrase uses up one of the 25.
    const std::string& text = corpus().transcript;
    std::size_t end = 0;
    for (int words = 0; words < 25 && end != std::string::npos; ++words)
        end = text.find(' ', end + 1);
    return text.substr(0, end);
}

void BM_StepPipeline25Words(benchmark::State& state)
{
    const Corpus& c = corpus();
    // Cut once, outside the loop, so only the pipeline run is timed.
    const std::string transcript = shortTranscript();
    const TextContext context{Mode::asIs(), c.dictionary, {"ru", "en"}, std::nullopt};
    const auto steps = StepPipeline::steps(Mode::asIs().recipe(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(StepPipeline::run(steps, transcript, context, nullptr));
}
BENCHMARK(BM_StepPipeline25Words)->Unit(benchmark::kMicrosecond);

void BM_HallucinationCheck25Words(benchmark::State& state)
{
    const std::string transcript = shortTranscript();
    const std::vector<std::string> terms = corpus().dictionary.terms();
    for (auto _ : state)
        benchmark::DoNotOptimize(HallucinationFilter::check(transcript, 10, terms, std::nullopt, true));
}
BENCHMARK(BM_HallucinationCheck25Words)->Unit(benchmark::kMicrosecond);

} // namespace
