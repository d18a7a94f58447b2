// Saving and loading a large settings document: hundreds of modes and rules,
// thousands of dictionary entries. The stored document loads once per launch
// and saves after every change; both should stay far below a frame.

#include <benchmark/benchmark.h>

#include <string>

#include "core/settings/AppSettings.h"
#include "core/settings/MicPriority.h"

using namespace orvane;

namespace {

// The document holds 40 groups, 5,000 dictionary entries, 300 modes, 300 app rules, 100 insertion
// overrides, 31 microphones and 9 engine models. Entries follow the same pattern as the dictionary
// benchmark: every fourth has a replacement, and every third is in group i % 40.
AppSettings largeDocument()
{
    AppSettings s;
    for (int i = 0; i < 40; ++i)
        s.text.dictionary.groups.push_back({Uuid::random(), "Группа " + std::to_string(i)});
    for (int i = 0; i < 5000; ++i) {
        DictionaryEntry entry{Uuid::random(), {"термин" + std::to_string(i), "term" + std::to_string(i)}, std::nullopt,
            false, std::nullopt};
        if (i % 4 == 0)
            entry.replacement = "Замена номер " + std::to_string(i);
        if (i % 3 == 0)
            entry.groupID = s.text.dictionary.groups[static_cast<std::size_t>(i % 40)].id;
        s.text.dictionary.entries.push_back(std::move(entry));
    }
    for (int i = 0; i < 300; ++i) {
        // Hotkey codes are i % 120, so they repeat; for example, modes 5, 125 and 245 all use code
        // 5 with the option modifier.
        Mode mode(Uuid::random(), "Режим " + std::to_string(i), Mode::Kind::rewrite,
            "Перепиши текст аккуратно, сохрани смысл и термины; вариант " + std::to_string(i), false,
            HotkeySpec(static_cast<std::uint16_t>(i % 120), HotkeyModifiers::option), "openai", "gpt-4o-mini");
        mode.examples = std::vector<ModeExample>{{Uuid::random(), "сказано", "написано"}};
        mode.steps = std::vector{Mode::Step::replacements, Mode::Step::ai};
        mode.language = LanguageSet::russianEnglish();
        s.modes.list.push_back(std::move(mode));
    }
    // Rule i points at mode i's id, so the 300 modes must exist first. Odd-numbered rules get a
    // site and even-numbered ones none.
    for (int i = 0; i < 300; ++i)
        s.modes.appRules.push_back(AppRule{Uuid::random(), "org.example.app" + std::to_string(i),
            i % 2 ? std::optional<std::string>("site" + std::to_string(i) + ".example") : std::nullopt,
            "Приложение " + std::to_string(i), s.modes.list[static_cast<std::size_t>(i)].id});
    for (int i = 0; i < 100; ++i)
        s.insertion.appOverrides.push_back({"org.example.term" + std::to_string(i), "Терминал " + std::to_string(i),
            InsertionMethod::paste, 600, false});
    for (int i = 0; i < 30; ++i)
        s.audio.micPriority.push_back(KnownMic{"alsa_input.usb-" + std::to_string(i), "Микрофон", i % 2 == 0, 7e8 + i});
    // The 30 known microphones are followed by the system default, making 31 in all.
    s.audio.micPriority.push_back(MicPriority::systemDefault());
    for (int i = 0; i < 9; ++i)
        s.recognition.engineModels["engine." + std::to_string(i)] = "model-" + std::to_string(i);
    return s;
}

const AppSettings& large()
{
    // Built once and shared; compare() copies it.
    static const AppSettings document = largeDocument();
    return document;
}

const std::string& stored()
{
    // This is the reference text for load and readStrictly, and its size is used for the byte
    // counts of save and readStrictly.
    static const std::string text = json::dump(large().toJson());
    return text;
}

// One bad value: the merged reading fails and the loader tries every stored
// key on its own.
const std::string& storedWithABadValue()
{
    static const std::string text = [] {
        json::Value document = large().toJson();
        // The value is replaced with a string while the rest of the document stays the same, so
        // the only difference from load() is the fallback path.
        document["general"]["playSounds"] = "yes";
        return json::dump(document);
    }();
    return text;
}

// The older flat layout of the same document.
const std::string& storedFlat()
{
    static const std::string text = [] {
        json::Value grouped = large().toJson();
        // Only these six keys are written, so the flat text is much smaller than stored(). Its
        // throughput is measured over its own size.
        json::Value flat{{"mainHotkey", grouped["hotkeys"]["main"]}, {"modes", grouped["modes"]["list"]},
            {"appRules", grouped["modes"]["appRules"]}, {"dictionary", grouped["text"]["dictionary"]},
            {"inputDeviceUID", "alsa_input.usb-0"}, {"lowerVolumeWhileRecording", true}};
        return json::dump(flat);
    }();
    return text;
}

void save(benchmark::State& state)
{
    const AppSettings& document = large();
    for (auto _ : state) {
        // Each iteration both converts the document to JSON and dumps it to text.
        std::string text = json::dump(document.toJson());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored().size()));
}

// This is shared by every tolerant load. The bytes-processed figure uses the size of the text
// actually given.
void loadTolerant(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        AppSettings loaded = AppSettings::decodeTolerant(text);
        benchmark::DoNotOptimize(loaded.modes.list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void load(benchmark::State& state)
{
    loadTolerant(state, stored());
}
void loadWithABadValue(benchmark::State& state)
{
    loadTolerant(state, storedWithABadValue());
}
void loadFlat(benchmark::State& state)
{
    loadTolerant(state, storedFlat());
}

void readStrictly(benchmark::State& state)
{
    for (auto _ : state) {
        // The strict path has no fallback; setting it beside load() shows what the tolerant
        // reading adds.
        AppSettings loaded = AppSettings::fromJson(json::parse(stored()));
        benchmark::DoNotOptimize(loaded.modes.list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored().size()));
}

void compare(benchmark::State& state)
{
    // The copy is made once. Each iteration compares two distinct objects with equal contents.
    const AppSettings copy = large();
    for (auto _ : state)
        benchmark::DoNotOptimize(copy == large());
}

// A section with one value that does not read beside a great many keys that
// name no field: the key-by-key reading skips those keys, so the time grows
// in proportion to their number.
void loadManyUnknownKeysBesideABadValue(benchmark::State& state)
{
    // "launchAtLogin":"bad" is the value that does not read. The unknown keys follow it, each
    // written like ,"unknown7":7 for i = 7.
    std::string text = R"({"general":{"playSounds":false,"launchAtLogin":"bad")";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += ",\"unknown" + std::to_string(i) + "\":" + std::to_string(i);
    // This closes the general section and adds a small history section after it.
    text += R"(},"history":{"textRetentionDays":7}})";
    state.SetComplexityN(state.range(0));
    loadTolerant(state, text);
}

// A small, everyday document, as most users have.
void loadDefaults(benchmark::State& state)
{
    // The default document is serialised once, outside the timed loop.
    const std::string text = json::dump(AppSettings().toJson());
    loadTolerant(state, text);
}

} // namespace

BENCHMARK(save)->Unit(benchmark::kMillisecond);
BENCHMARK(readStrictly)->Unit(benchmark::kMillisecond);
BENCHMARK(load)->Unit(benchmark::kMillisecond);
BENCHMARK(loadWithABadValue)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFlat)->Unit(benchmark::kMillisecond);
// A multiplier of 2 over this range runs 5,000, 10,000, 20,000 and 40,000 unknown keys, and oN
// asks for a linear fit across those sizes.
BENCHMARK(loadManyUnknownKeysBesideABadValue)
    ->RangeMultiplier(2)
    ->Range(5000, 40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(compare)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadDefaults)->Unit(benchmark::kMicrosecond);
