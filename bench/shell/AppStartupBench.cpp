// The application binary as a user starts it, on a private headless desktop
// with a tray host: from the start of the process until its icon is in the
// tray (its launch done, its event loop running), and its resident memory
// once it has settled with no model loaded, with an empty history and with
// 50,000 records kept (dated inside the default retention, their search
// index up to date, as a long-used application leaves them); then, idle,
// the CPU it uses over 60 s, with each of the two histories.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/BenchHistory.h"
#include "bench/ProcessUsage.h"
#include "core/common/Dates.h"
#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "core/engine/EngineID.h"
#include "core/history/HistoryStore.h"
#include "core/settings/SettingsStore.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"
#include "platform/tests/pulse/PulseServer.h"

namespace {

using namespace orvane;
using bench::cpuSeconds;
using bench::residentMegabytes;
using Steady = std::chrono::steady_clock;

// The 50,000-record history, written and indexed at its first use, removed
// at exit.
struct LargeHistory {
    LargeHistory()
    {
        bench::writeBenchHistory(folder, {}, 7, Dates::now());
        HistoryStore(folder).matching("индекс"); // the rows are indexed here
    }
    ~LargeHistory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const std::filesystem::path folder = bench::newBenchFolder();
};

const std::filesystem::path& largeHistory()
{
    static const LargeHistory history;
    return history.folder;
}

// Settings of a user who finished onboarding long ago and dictates with a
// cloud service, so that no model is loaded; a copy of the large history, or
// none, in the desktop's support folder.
void seedHistory(int count)
{
    AppSettings settings;
    settings.general.onboardingCompleted = true;
    settings.general.errorReportsAsked = true;
    settings.general.launchAtLogin = false;
    settings.general.playSounds = false;
    settings.recognition.activeEngineID = std::string(EngineID::openAI);
    settings.recognition.setFallbackEngineID(std::nullopt);
    DefaultsStore(XdgPaths::defaultsFile()).set(SettingsStore::key, settings.toJson());
    const auto folder = XdgPaths::supportFolder();
    std::filesystem::create_directories(folder / "Sessions");
    if (count > 0)
        std::filesystem::copy_file(largeHistory() / "history.sqlite", folder / "history.sqlite",
            std::filesystem::copy_options::overwrite_existing);
}

// Waits until the process has used no CPU for a second (at most `limit`).
void waitUntilSettled(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Steady::now() + limit;
    double last = cpuSeconds(pid);
    while (Steady::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = cpuSeconds(pid);
        if (now - last < 0.02)
            return;
        last = now;
    }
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
    // A sound server with a microphone and the accessibility bus: what a
    // user's desktop gives, so that the application finds its permissions
    // and shows no onboarding.
    test::PulseServer sound;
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
        if (!sound.ready())
            return false;
        desktop.exportEnvironment();
        // Accessibility switched on before the application starts, as it
        // reads the switch once.
        if (desktop.run({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                "variant:boolean:true"})
            != 0)
            return false;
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

// The resident memory is that of the last run, once it has settled.
void BM_StartUp(benchmark::State& state)
{
    if (state.range(0) > 0)
        largeHistory();
    for (auto _ : state) {
        Run run;
        if (!run.start(static_cast<int>(state.range(0)))) {
            state.SkipWithError("no start");
            return;
        }
        state.SetIterationTime(run.startSeconds);
        state.PauseTiming();
        waitUntilSettled(run.app, std::chrono::seconds(30));
        state.counters["rss_MB"] = residentMegabytes(run.app);
        state.counters["peak_rss_MB"] = bench::peakResidentMegabytes(run.app);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(50000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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
