// The user dictionary's derived lists and its text form with thousands of
// entries: terms and replacement rules are built for every dictation, the
// text form on export and import.

#include <benchmark/benchmark.h>

#include <string>

#include "core/settings/UserDictionary.h"

using namespace orvane;

namespace {

// The lambda runs only on the first call; every benchmark after that reads the same 5,000-entry
// dictionary and never changes it.
const UserDictionary& large()
{
    static const UserDictionary dictionary = [] {
        UserDictionary d;
        for (int i = 0; i < 20; ++i)
            d.groups.push_back({Uuid::random(), "Группа " + std::to_string(i)});
        for (int i = 0; i < 5000; ++i) {
            DictionaryEntry entry{Uuid::random(), {"Термин" + std::to_string(i), "term " + std::to_string(i)},
                std::nullopt, false, std::nullopt};
            // Every fourth entry (i = 0, 4, 8, …) gets a replacement, so 1,250 of the 5,000
            // entries have one.
            if (i % 4 == 0)
                entry.replacement = "Замена " + std::to_string(i);
            // Every third entry goes into group i % 20, so 1,667 entries are grouped; for example,
            // i = 21 goes to group 1 and i = 60 to group 0. Multiples of 12 get both a replacement
            // and a group.
            if (i % 3 == 0)
                entry.groupID = d.groups[static_cast<std::size_t>(i % 20)].id;
            d.entries.push_back(std::move(entry));
        }
        return d;
    }();
    return dictionary;
}

void terms(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration builds the list again from all 5,000 entries. DoNotOptimize on its data
        // keeps the work from being dropped.
        auto list = large().terms();
        benchmark::DoNotOptimize(list.data());
    }
}

void replacements(benchmark::State& state)
{
    for (auto _ : state) {
        auto list = large().replacements();
        benchmark::DoNotOptimize(list.data());
    }
}

void addOneTerm(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made with timing paused, so only addTerm is measured. Each iteration adds to
        // a fresh copy of the 5,000 entries rather than to a dictionary that keeps growing.
        UserDictionary d = large();
        state.ResumeTiming();
        d.addTerm("Новое слово");
        benchmark::DoNotOptimize(d.entries.data());
    }
}

void exportText(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text = large().exportText();
        benchmark::DoNotOptimize(text.data());
    }
}

void importText(benchmark::State& state)
{
    // The text is exported once, outside the loop, so only parsing is timed.
    const std::string text = large().exportText();
    for (auto _ : state) {
        auto d = UserDictionary::importText(text);
        benchmark::DoNotOptimize(d.entries.data());
    }
    // Bytes are counted as iterations times the text length, so the report shows parsing
    // throughput as well as time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Importing the dictionary's own export: every line is already known.
void mergeKnownText(benchmark::State& state)
{
    // The text comes from the same dictionary that each iteration copies, so every merged line
    // meets an entry that already exists.
    const std::string text = large().exportText();
    for (auto _ : state) {
        state.PauseTiming();
        UserDictionary d = large();
        state.ResumeTiming();
        d.merge(text);
        benchmark::DoNotOptimize(d.entries.data());
    }
}

} // namespace

// Every benchmark in this file reports in milliseconds.
BENCHMARK(terms)->Unit(benchmark::kMillisecond);
BENCHMARK(replacements)->Unit(benchmark::kMillisecond);
BENCHMARK(addOneTerm)->Unit(benchmark::kMillisecond);
BENCHMARK(exportText)->Unit(benchmark::kMillisecond);
BENCHMARK(importText)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeKnownText)->Unit(benchmark::kMillisecond);
