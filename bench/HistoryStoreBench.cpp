// History store with 50,000 records dated within the default retention (the
// last 30 days), so that they are kept: loading, the newest records, listing,
// searching and adding, each beside a baseline of the same run (an empty
// history, the plain scan of every record), and the memory the store keeps.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchHistory.h"
#include "bench/ProcessUsage.h"
#include "core/common/Dates.h"
#include "core/common/Json.h"
#include "core/common/TextServices.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SQLiteReaders.h"
#include "core/history/SearchIndex.h"

using namespace orvane;

namespace {

constexpr int recordCount = bench::historyRecordCount;

// The newest record is a minute old; the oldest about 17 days.
constexpr bench::BenchRecordShape shape{.alternatingModes = false, .withAudioFile = true};

HistoryRecord makeRecord(std::mt19937& random, int index, Date now)
{
    return bench::makeBenchRecord(random, index, now, shape);
}

std::filesystem::path newFolder()
{
    return bench::newBenchFolder();
}

// History folders made once for the whole run: 50,000 records, and none.
class Fixture {
public:
    Fixture()
        : folder(newFolder())
        , emptyFolder(newFolder())
    {
        bench::writeBenchHistory(folder, shape, 7, Dates::now());
        store = std::make_unique<HistoryStore>(folder);
        store->count();
        store->matching("x"); // the rows written above are indexed here
    }
    ~Fixture()
    {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove_all(emptyFolder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path emptyFolder;
    std::unique_ptr<HistoryStore> store;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Megabytes of resident memory a new store on `folder` adds once loaded, and
// once it has answered searches, measured in a child process of its own.
std::pair<double, double> residentGrowth(const std::filesystem::path& folder)
{
    int channel[2];
    if (::pipe(channel) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        const double before = bench::residentMegabytes(::getpid());
        HistoryStore store(folder);
        store.count();
        ::malloc_trim(0);
        double figures[2] = {bench::residentMegabytes(::getpid()) - before, 0};
        benchmark::DoNotOptimize(store.matching("уникальное"));
        // A common word: read in parts by the store's search readers.
        benchmark::DoNotOptimize(store.matching("Встреча"));
        benchmark::DoNotOptimize(store.newest(10));
        ::malloc_trim(0);
        figures[1] = bench::residentMegabytes(::getpid()) - before;
        if (::write(channel[1], figures, sizeof figures) != sizeof figures)
            ::_exit(1);
        ::_exit(0);
    }
    double figures[2] = {0, 0};
    if (::read(channel[0], figures, sizeof figures) != sizeof figures)
        std::abort();
    ::waitpid(child, nullptr, 0);
    ::close(channel[0]);
    ::close(channel[1]);
    return {figures[0], figures[1]};
}

void loadWith(benchmark::State& state, const std::filesystem::path& folder)
{
    for (auto _ : state) {
        HistoryStore store(folder);
        benchmark::DoNotOptimize(store.count());
    }
    const auto [loaded, searched] = residentGrowth(folder);
    state.counters["kept_MB"] = loaded;
    state.counters["searched_MB"] = searched;
}

void BM_HistoryLoadEmpty(benchmark::State& state)
{
    loadWith(state, fixture().emptyFolder);
}
BENCHMARK(BM_HistoryLoadEmpty)->Unit(benchmark::kMillisecond);

void BM_HistoryLoad50k(benchmark::State& state)
{
    loadWith(state, fixture().folder);
}
BENCHMARK(BM_HistoryLoad50k)->Unit(benchmark::kMillisecond);

void BM_HistoryNewest10Of50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.newest(10));
}
BENCHMARK(BM_HistoryNewest10Of50k)->Unit(benchmark::kMicrosecond);

void BM_HistoryList50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.all());
}
BENCHMARK(BM_HistoryList50k)->Unit(benchmark::kMillisecond);

// The baseline of the searches below: every record read and its folded
// texts scanned, as a search without an index does.
void BM_HistoryPlainScan50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    const std::vector<HistoryRecord> records = store.all();
    const std::string needle = TextServices::caseFolded("уникальное");
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& r : records)
            if (TextServices::caseFolded(r.finalText).find(needle) != std::string::npos
                || TextServices::caseFolded(r.rawText).find(needle) != std::string::npos)
                ++found;
        if (found != recordCount / 1000)
            state.SkipWithError("wrong match count");
    }
}
BENCHMARK(BM_HistoryPlainScan50k)->Unit(benchmark::kMillisecond);

void searchFor(benchmark::State& state, const char* query, bool readRecords)
{
    auto& store = *fixture().store;
    std::size_t found = 0;
    for (auto _ : state)
        found = readRecords ? store.search(query).size() : store.matching(query).size();
    state.counters["found"] = double(found);
}

void BM_HistorySearch50kRare(benchmark::State& state)
{
    searchFor(state, "уникальное", true);
}
BENCHMARK(BM_HistorySearch50kRare)->Unit(benchmark::kMillisecond);

void BM_HistoryMatching50kRare(benchmark::State& state)
{
    searchFor(state, "уникальное", false);
}
BENCHMARK(BM_HistoryMatching50kRare)->Unit(benchmark::kMillisecond);

void BM_HistoryMatching50kCommon(benchmark::State& state)
{
    searchFor(state, "Встреча", false);
}
BENCHMARK(BM_HistoryMatching50kCommon)->Unit(benchmark::kMillisecond);

void BM_HistoryMatching50kShort(benchmark::State& state)
{
    searchFor(state, "ъ", false);
}
BENCHMARK(BM_HistoryMatching50kShort)->Unit(benchmark::kMillisecond);

void BM_HistorySearch50kNone(benchmark::State& state)
{
    searchFor(state, "Нет Такого Слова", true);
}
BENCHMARK(BM_HistorySearch50kNone)->Unit(benchmark::kMillisecond);

// Searches of a history of everyday Russian speech, where the trigrams of a
// long word or a phrase recur in most records, on a quiet machine and on
// busy ones (see BusyMachine): read by the one connection ("serial"), shared
// with three readers whenever the first part of the rows is slow
// ("readers"), shared as the processors' state at that moment allows
// ("rule"), and by the store, which decides so and orders the records
// ("store"). Each reports the machine's load average beside its figures
// (other programs share it).
struct SearchCase {
    const char* name;
    const char* query;
};
constexpr SearchCase everydaySearches[] = {{"rare", "уникальное"}, {"long_word", "корпоратив"},
    {"phrase", "на следующей неделе"}, {"one_letter", "ъ"}, {"two_letters", "на"}};
enum class SearchPath { serial, readers, rule, store };
enum class Machine { quiet, busy, busyElsewhere };

// A machine whose processors are all idle: the readers share every search
// that is slow enough, whatever the machine is doing.
class IdleProcessors final : public Processors {
public:
    ProcessorState now() const override { return {.usable = 1024, .runnable = 1}; }
};

class EverydayFixture {
public:
    EverydayFixture()
        : folder(newFolder())
    {
        bench::writeBenchHistory(folder, {.withAudioFile = true, .everydayRussian = true}, 23, Dates::now());
        store = std::make_unique<HistoryStore>(folder);
        store->matching("x");
        db = std::make_unique<SQLiteDatabase>(folder / "history.sqlite");
        readers = std::make_unique<SQLiteReaders>(folder / "history.sqlite", 3);
    }
    ~EverydayFixture()
    {
        readers.reset();
        db.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<SQLiteDatabase> db;
    SearchIndex::KeyRows keys;
    std::unique_ptr<SQLiteReaders> readers;
};

EverydayFixture& everydayFixture()
{
    static EverydayFixture f;
    return f;
}

// Two threads spinning for every processor while it lives, in a process of
// their own, as other programs' work leaves a busy machine: in this session
// (every thread then competes with every other), or in a session of its own
// (the scheduler first shares the processors among sessions).
class BusyMachine {
public:
    explicit BusyMachine(bool sessionOfItsOwn)
        : child_(::fork())
    {
        if (child_ != 0)
            return;
        if (sessionOfItsOwn)
            ::setsid();
        std::vector<std::thread> spinners;
        for (unsigned i = 0; i < 2 * std::max(std::thread::hardware_concurrency(), 1u); ++i)
            spinners.emplace_back([] {
                std::uint64_t x = 1;
                for (;;)
                    benchmark::DoNotOptimize(x = x * 6364136223846793005ull + 1);
            });
        for (;;)
            ::pause();
    }
    ~BusyMachine()
    {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    pid_t child_;
};

// The median of `times` (not empty), in milliseconds.
double medianMilliseconds(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2] * 1000;
}

// Each iteration searches by every path in turn, so that they meet the same
// load; each path's median is a counter of its own.
void searchEveryday(benchmark::State& state, SearchCase search, Machine load)
{
    auto& f = everydayFixture();
    const std::string needle = TextServices::caseFolded(search.query);
    const IdleProcessors idle;
    auto find = [&](SearchPath path) {
        switch (path) {
        case SearchPath::serial: return SearchIndex::find(*f.db, needle, f.keys).size();
        case SearchPath::readers:
            return SearchIndex::find(*f.db, needle, f.keys, {.readers = f.readers.get(), .processors = &idle}).size();
        case SearchPath::rule: return SearchIndex::find(*f.db, needle, f.keys, {.readers = f.readers.get()}).size();
        case SearchPath::store: return f.store->matching(search.query).size();
        }
        return std::size_t{0};
    };
    constexpr std::pair<SearchPath, const char*> paths[] = {{SearchPath::serial, "serial_ms"},
        {SearchPath::readers, "readers_ms"}, {SearchPath::rule, "rule_ms"}, {SearchPath::store, "store_ms"}};
    std::optional<BusyMachine> machine;
    if (load != Machine::quiet)
        machine.emplace(load == Machine::busyElsewhere);
    std::vector<double> times[std::size(paths)];
    std::size_t found[std::size(paths)] = {};
    for (auto _ : state)
        for (std::size_t p = 0; p < std::size(paths); ++p) {
            const auto started = std::chrono::steady_clock::now();
            found[p] = find(paths[p].first);
            times[p].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
    machine.reset();
    if (std::count(std::begin(found), std::end(found), found[0]) != std::ssize(found))
        state.SkipWithError("the paths found different records");
    for (std::size_t p = 0; p < std::size(paths); ++p)
        state.counters[paths[p].second] = medianMilliseconds(times[p]);
    double average = 0;
    ::getloadavg(&average, 1);
    state.counters["found"] = double(found[0]);
    state.counters["load_1min"] = average;
}

const bool everydaySearchesRegistered = [] {
    for (const SearchCase& search : everydaySearches)
        for (const auto& [machine, machineName] : {std::pair{Machine::quiet, "quiet"}, std::pair{Machine::busy, "busy"},
                 std::pair{Machine::busyElsewhere, "busy_elsewhere"}}) {
            const std::string name = std::string("BM_EverydaySearch50k/") + search.name + '/' + machineName;
            benchmark::RegisterBenchmark(name.c_str(),
                [search, machine](benchmark::State& state) { searchEveryday(state, search, machine); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        }
    return true;
}();

void BM_HistoryAddTo50k(benchmark::State& state)
{
    auto& store = *fixture().store;
    std::mt19937 random(11);
    int index = recordCount;
    const Date now = Dates::now();
    for (auto _ : state)
        store.add(makeRecord(random, index++, now + 3600));
}
BENCHMARK(BM_HistoryAddTo50k)->Unit(benchmark::kMicrosecond);

// The first start after an update from a build without the search index: the
// store's first operation (the history usable) and the time until its index
// is built in the background, with a search answered meanwhile.
void BM_FirstLoadWithoutIndex50k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = newFolder();
        bench::writeBenchHistory(folder, shape, 17, Dates::now());
        {
            SQLiteDatabase db(folder / "history.sqlite");
            for (const char* statement : {"DROP TRIGGER records_added", "DROP TRIGGER records_changed",
                     "DROP TRIGGER records_removed", "DROP TABLE search_text", "DROP TABLE search_keys",
                     "DROP TABLE search_pending", "VACUUM"})
                db.execute(statement);
        }
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        auto store = std::make_unique<HistoryStore>(folder);
        store->count();
        const auto loaded = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store->matching("уникальное"));
        const auto searched = std::chrono::steady_clock::now();
        state.PauseTiming();
        while (SearchIndex::pendingCount(*std::make_unique<SQLiteDatabase>(folder / "history.sqlite")) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto indexed = std::chrono::steady_clock::now();
        auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
        state.counters["first_operation_ms"] = ms(started, loaded);
        state.counters["search_meanwhile_ms"] = ms(loaded, searched);
        state.counters["index_built_ms"] = ms(started, indexed);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLoadWithoutIndex50k)->Unit(benchmark::kMillisecond)->Iterations(1);

// A history of 50,000 records, each with its recording, ten days old: past
// an audio retention of three days, within the text retention.
std::filesystem::path historyWithAudio()
{
    const std::filesystem::path folder = newFolder();
    bench::writeBenchHistory(folder, shape, 13, Dates::now() - 10 * 86400.0, [&folder](const HistoryRecord& record) {
        std::ofstream(folder / "Sessions" / *record.audioFile) << "RIFF";
    });
    return folder;
}

void purgeWith(benchmark::State& state, bool baseline)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = historyWithAudio();
        auto store = std::make_unique<HistoryStore>(folder);
        store->matching("x");
        const double cpuBefore = bench::cpuSeconds(::getpid());
        state.ResumeTiming();
        if (baseline) {
            // One write and one commit per record, as a purge that rewrites
            // each record alone does.
            for (HistoryRecord record : store->all()) {
                std::filesystem::remove(folder / "Sessions" / *record.audioFile);
                record.audioFile.reset();
                store->update(record);
            }
        } else {
            store->purge(30, 3, Dates::now());
        }
        state.PauseTiming();
        state.counters["cpu_s"] = bench::cpuSeconds(::getpid()) - cpuBefore;
        const auto started = std::chrono::steady_clock::now();
        store->matching("уникальное");
        state.counters["reindex_ms"]
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (!std::filesystem::is_empty(folder / "Sessions"))
            state.SkipWithError("recordings left");
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
}

// The baseline of the purge below.
void BM_HistoryAudioOneTransactionEach50k(benchmark::State& state)
{
    purgeWith(state, true);
}
BENCHMARK(BM_HistoryAudioOneTransactionEach50k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HistoryPurgeAudio50k(benchmark::State& state)
{
    purgeWith(state, false);
}
BENCHMARK(BM_HistoryPurgeAudio50k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
