// Removing the punctuated sample from a recogniser's output that echoes it
// many times over: 200 to 3,200 echoes. The time grows in proportion to the
// echoes (one pass over the text); Google Benchmark fits the growth.

#include <benchmark/benchmark.h>

#include <string>

#include "core/engine/RecognizerPrompts.h"

using namespace orvane;

namespace {

std::string echoes(int count)
{
    const std::string sample = PromptBuilder::punctuationSamples().at("ru");
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 2 ? sample : "НУ ЧТО, ДАВАЙ НАЧНЁМ. Я ДУМАЮ, ЭТО ХОРОШАЯ ИДЕЯ, ПРАВДА?") + std::string(" ");
    return text + "Купи хлеба";
}

void removeEchoedSample(benchmark::State& state)
{
    const std::string sample = PromptBuilder::punctuationSamples().at("ru");
    const std::string text = echoes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string kept = PromptBuilder::removingPunctuationExample(sample, text);
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(removeEchoedSample)
    ->RangeMultiplier(2)
    ->Range(200, 3200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
