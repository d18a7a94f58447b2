// History store with 50,000 records: loading, listing, searching and adding.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/common/Json.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"

using namespace orvane;

namespace {

constexpr int recordCount = 50000;

const char* const vocabulary[] = {"встреча", "отчёт", "письмо", "завтра", "проект", "клиент", "договор", "срок",
    "задача", "сегодня", "meeting", "deploy", "review", "ветка", "релиз", "тест", "сборка", "ошибка", "идея", "план"};

HistoryRecord makeRecord(std::mt19937& random, int index)
{
    std::uniform_int_distribution<int> word(0, std::size(vocabulary) - 1);
    std::string text;
    for (int w = 0; w < 24; ++w) {
        if (w)
            text += ' ';
        text += vocabulary[word(random)];
    }
    if (index % 1000 == 0)
        text += " Уникальное";
    HistoryRecord record{
        .id = Uuid::random(),
        .date = 700000000.0 + index * 60.0,
        .rawText = text,
        .finalText = text,
        .engineID = "local.parakeet.v3",
        .modeName = "Обычный",
        .audioDuration = 6.5,
        .processingTime = 0.4,
        .inserted = true,
    };
    record.audioFile = record.id.string() + ".wav";
    record.appName = "Текстовый редактор";
    return record;
}

// A history folder holding 50,000 records, made once for the whole run.
class Fixture {
public:
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "Sessions");
        SQLiteDatabase db(folder / "history.sqlite");
        db.execute("CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)");
        db.setUserVersion(1);
        db.execute("BEGIN");
        std::mt19937 random(7);
        for (int i = 0; i < recordCount; ++i) {
            HistoryRecord record = makeRecord(random, i);
            std::string text = json::dump(record.toJson());
            db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)",
                {record.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())});
        }
        db.execute("COMMIT");
        store = std::make_unique<HistoryStore>(folder);
        store->all();
    }
    ~Fixture()
    {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::unique_ptr<HistoryStore> store;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_HistoryLoad50k(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        HistoryStore store(f.folder);
        benchmark::DoNotOptimize(store.record(Uuid()));
    }
}
BENCHMARK(BM_HistoryLoad50k)->Unit(benchmark::kMillisecond);

void BM_HistoryList50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.all());
}
BENCHMARK(BM_HistoryList50k)->Unit(benchmark::kMillisecond);

void BM_HistorySearch50kRare(benchmark::State& state)
{
    auto& store = *fixture().store;
    store.search("x"); // search keys are built at the first search
    for (auto _ : state) {
        auto found = store.search("уникальное");
        if (found.size() != recordCount / 1000)
            state.SkipWithError("wrong match count");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HistorySearch50kRare)->Unit(benchmark::kMillisecond);

void BM_HistorySearch50kNone(benchmark::State& state)
{
    auto& store = *fixture().store;
    store.search("x");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.search("Нет Такого Слова"));
}
BENCHMARK(BM_HistorySearch50kNone)->Unit(benchmark::kMillisecond);

void BM_HistoryAddTo50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    std::mt19937 random(11);
    int index = recordCount;
    for (auto _ : state)
        store.add(makeRecord(random, index++));
}
BENCHMARK(BM_HistoryAddTo50k)->Unit(benchmark::kMicrosecond);

} // namespace
