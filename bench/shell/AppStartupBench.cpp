// The application binary as a user starts it, on a private headless desktop
// with a tray host: from the start of the process until its icon is in the
// tray (its launch done, its event loop running), with an empty history and
// with 50,000 records; then, idle with no model loaded, the CPU it uses over
// 60 s and its resident memory, with each of the two histories.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>

#include "bench/ProcessUsage.h"
#include "core/common/Json.h"
#include "core/common/XdgPaths.h"
#include "core/history/HistoryRecord.h"
#include "core/history/SQLiteDatabase.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"

namespace {

using namespace orvane;
using bench::cpuSeconds;
using bench::residentMegabytes;
using Steady = std::chrono::steady_clock;

// `count` records in the history database of the desktop's support folder.
void seedHistory(int count)
{
    const auto folder = XdgPaths::supportFolder();
    std::filesystem::create_directories(folder / "Sessions");
    SQLiteDatabase db(folder / "history.sqlite");
    db.execute("CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)");
    db.setUserVersion(1);
    db.execute("BEGIN");
    std::mt19937 random(7);
    const char* const words[] = {"встреча", "отчёт", "письмо", "завтра", "проект", "клиент", "meeting", "deploy"};
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (int w = 0; w < 24; ++w)
            text += std::string(w ? " " : "") + words[random() % std::size(words)];
        HistoryRecord record{.id = Uuid::random(), .date = 700000000.0 + i * 60.0, .rawText = text, .finalText = text};
        const std::string stored = json::dump(record.toJson());
        db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)",
            {record.id.string(), SQLiteDatabase::Blob(stored.begin(), stored.end())});
    }
    db.execute("COMMIT");
}

// Whether the tray host printed a line that starts with `prefix`, waiting up to `limit`.
bool hostSaid(test::PipedProcess& host, const std::string& prefix, std::chrono::seconds limit)
{
    const auto end = Steady::now() + limit;
    while (Steady::now() < end) {
        for (const auto& line : host.readLines())
            if (line.starts_with(prefix))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct Run {
    test::HeadlessDesktop desktop{test::HeadlessDesktop::Options{.windowManager = true, .accessibilityBus = true}};
    // The desktop's tray: a StatusNotifierWatcher on its session bus.
    test::PipedProcess host{desktop, {ORVANE_TRAY_HOST}};
    pid_t app = -1;
    double startSeconds = 0;

    ~Run()
    {
        if (app > 0)
            test::HeadlessDesktop::stop(app);
    }

    bool start(int records)
    {
        desktop.exportEnvironment();
        seedHistory(records);
        if (!hostSaid(host, "ready", std::chrono::seconds(10)))
            return false;
        const auto began = Steady::now();
        app = desktop.spawn({ORVANE_APP_BINARY});
        if (!hostSaid(host, "item ", std::chrono::seconds(30)))
            return false;
        startSeconds = std::chrono::duration<double>(Steady::now() - began).count();
        return true;
    }
};

void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        if (!run.start(static_cast<int>(state.range(0)))) {
            state.SkipWithError("no start");
            return;
        }
        state.SetIterationTime(run.startSeconds);
    }
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Idle60s(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        if (!run.start(static_cast<int>(state.range(0)))) {
            state.SkipWithError("no start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5)); // the history loaded, the first tasks done
        const double before = cpuSeconds(run.app);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        const double used = cpuSeconds(run.app) - before;
        state.SetIterationTime(used);
        state.counters["cpu_percent"] = 100.0 * used / 60.0;
        state.counters["rss_MB"] = residentMegabytes(run.app);
    }
}
BENCHMARK(BM_Idle60s)->Arg(0)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
