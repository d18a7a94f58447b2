// The diagnostics on the caller's path: what a log line costs the code that
// writes it and the disk behind it, the log tail a report attaches, and the
// cost of a report or breadcrumb that reporting drops.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/common/MainThreadDispatcher.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/ReportClient.h"

using namespace orvane;

namespace {

// A folder of its own for the log, removed at the end of the run.
class LogFolder {
public:
    LogFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-log-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        Log::setDirectory(folder);
        Log::setSystemLogSink([](std::string_view, std::string_view) {});
    }
    ~LogFolder()
    {
        Log::flush();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

LogFolder& logFolder()
{
    static LogFolder folder;
    return folder;
}

const std::string line = "Диктовка: распознано за 0.42 с · 37 слов · /home/someone/Документы/заметка.txt";

// What the caller pays: the line is built and queued, the disk comes later.
void BM_LogLineCallerCost(benchmark::State& state)
{
    logFolder();
    for (auto _ : state)
        Log::info(line);
    Log::flush(); // after the timed loop
}
BENCHMARK(BM_LogLineCallerCost)->Unit(benchmark::kMicrosecond);

// A line all the way to the file: one open, write and close each, in batches
// of 100 lines.
void BM_LogLineToDisk(benchmark::State& state)
{
    logFolder();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            Log::info(line);
        Log::flush();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LogLineToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last 300 lines of a log at its rotation size (2,000,000 bytes), with
// the home folders redacted, as a report attaches them.
void BM_LogTailOfAFullLog(benchmark::State& state)
{
    const auto file = logFolder().folder / "tail-source.log";
    {
        std::ofstream out(file, std::ios::binary);
        std::string text;
        while (text.size() < 2'000'000)
            text += "2026-12-13 15:00:00.000 [INFO] " + line + "\n";
        out << text;
    }
    for (auto _ : state) {
        auto tail = Log::tail(file, 300, 96'000);
        if (!tail)
            state.SkipWithError("no tail");
        benchmark::DoNotOptimize(tail);
    }
}
BENCHMARK(BM_LogTailOfAFullLog)->Unit(benchmark::kMicrosecond);

// A client that takes nothing anywhere: the reporter's own work is measured.
class NullClient final : public ReportClient {
public:
    void start(const ReportClientOptions&) override { }
    void setContext(const std::string&, const json::Value&) override { }
    void setTag(const std::string&, const std::string&) override { }
    void capture(ReportEvent) override { }
    void addBreadcrumb(Breadcrumb) override { }
    void flush(double) override { }
    void close() override { }
};

struct Reporting {
    Reporting(bool on)
        : reporter([] { return std::make_unique<NullClient>(); }, main)
    {
        logFolder();
        reporter.configure("https://key@reports.example/1");
        reporter.setEnabled(on);
        main.runPending();
    }
    ManualMainThreadDispatcher main;
    Reporter reporter;
};

// Reporting switched off by the user: a report is dropped at the gate.
void BM_ReportWhileOff(benchmark::State& state)
{
    Reporting reporting(false);
    for (auto _ : state)
        reporting.reporter.report(line, Reporter::Level::warning, "bench-off", {}, ReportPolicy::always);
}
BENCHMARK(BM_ReportWhileOff)->Unit(benchmark::kMicrosecond);

// Reporting on, a kind already reported once this launch: dropped by the limit.
void BM_ReportOverItsLimit(benchmark::State& state)
{
    Reporting reporting(true);
    reporting.reporter.report(line, Reporter::Level::warning, "bench-limit", {}, ReportPolicy::oncePerLaunch);
    reporting.main.runPending();
    for (auto _ : state)
        reporting.reporter.report(line, Reporter::Level::warning, "bench-limit", {}, ReportPolicy::oncePerLaunch);
    reporting.main.runPending();
}
BENCHMARK(BM_ReportOverItsLimit)->Unit(benchmark::kMicrosecond);

// Every log line is also a breadcrumb; with reporting off it costs one
// locked read of the gate.
void BM_BreadcrumbWhileOff(benchmark::State& state)
{
    Reporting reporting(false);
    for (auto _ : state)
        reporting.reporter.breadcrumb("INFO", line);
}
BENCHMARK(BM_BreadcrumbWhileOff)->Unit(benchmark::kNanosecond);

} // namespace
