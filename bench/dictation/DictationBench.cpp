// Dictations through the application binary on the private desktop of the
// end-to-end test, with the loopback stand-in for the OpenAI endpoint:
// - from the release of F6 to the text in the target's field, the service's
//   own time taken out, over 50 dictations for each insertion road
//   (accessibility, and paste through a per-application override);
// - from the release to the text for a take of about 35 s, every answer
//   400 ms late, with decoding while recording off and on for the cloud;
// - the idle application: CPU over 60 s and resident memory with no model
//   loaded, then its growth over 200 dictations.
// Run by `make bench`; never by the tests.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessUsage.h"
#include "core/tests/support/TempFolder.h"
#include "platform/input/AppIDs.h"
#include "platform/x11/X11ActiveApplication.h"
#include "tests/e2e/E2EDesktop.h"
#include "tests/e2e/FakeTranscriptionService.h"
#include "tests/e2e/OrvaneApp.h"
#include "tests/e2e/Phrase.h"

namespace {

using namespace orvane;
using bench::cpuSeconds;
using bench::residentMegabytes;
using namespace orvane::e2e;
using Steady = std::chrono::steady_clock;

constexpr unsigned xF6 = 72;
const std::string sentence = "Проверка связи: диктовка дошла до поля.";

double seconds(Steady::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// The desktop, the service, the spoken phrase; one for the whole binary.
struct Bench {
    E2EDesktop desktop;
    test::TempFolder folder;
    std::optional<Phrase> phrase;
    std::unique_ptr<FakeTranscriptionService> service;
    std::unique_ptr<OrvaneApp> app;
    // Whether a dictation makes exactly one upload (else one or more).
    bool oneUpload = true;

    bool start(std::string& error)
    {
        if (!desktop.start(ORVANE_INPUT_TARGET, ORVANE_TRAY_HOST)) {
            error = desktop.error();
            return false;
        }
        phrase = Phrase::make("Проверка связи.", folder.path());
        if (!phrase) {
            error = "espeak-ng or sox failed";
            return false;
        }
        return true;
    }

    // The application with the cloud engine and the given insertion settings.
    bool launch(const AppSettings& settings)
    {
        app.reset();
        service = std::make_unique<FakeTranscriptionService>(sentence);
        service->expectSeconds(phrase->seconds);
        OrvaneApp::writeSettings(settings);
        app = std::make_unique<OrvaneApp>(ORVANE_APP, service->baseURL());
        return app->waitUntilReady(desktop.display(), xF6, 30) && desktop.focusTarget("line");
    }

    // Where the time of one dictation went, in seconds.
    struct Timing {
        double releaseToText = 0; // the service's own time taken out
        double releaseToTextWhole = 0; // the service's time included
        std::size_t uploadsAfterRelease = 0;
        double releaseToService = 0;
        double serviceToText = 0;
    };

    // One dictation of `spoken` (the short phrase when none) into the cleared
    // field; none when the text did not come.
    std::optional<Timing> dictate(const Phrase* spoken = nullptr)
    {
        const Phrase& said = spoken ? *spoken : *phrase;
        desktop.tellTarget("clear");
        if (!desktop.waitForTargetLine("cleared", 5))
            return std::nullopt;
        const std::size_t before = service->uploads().size();
        desktop.key(xF6, true);
        // Speak once the microphone is heard: nothing said is lost.
        if (!app->waitUntilListening(10) || !desktop.speak(said.wav))
            return std::nullopt;
        // Let go a moment after the phrase, as a speaker does.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        desktop.key(xF6, false);
        const auto released = Steady::now();
        // A take decoded in chunks while recording is the sentence once a chunk.
        const std::string wanted = "text line " + sentence;
        std::optional<Steady::time_point> arrived;
        while (!arrived && Steady::now() - released < std::chrono::seconds(15)) {
            for (const std::string& line : desktop.targetLines())
                if (line.starts_with(wanted))
                    arrived = Steady::now();
            if (!arrived)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto uploads = service->uploads();
        const bool uploaded = oneUpload ? uploads.size() == before + 1 : uploads.size() > before;
        if (!arrived || !uploaded) {
            const std::string log = app->log();
            std::fprintf(stderr, "no text: %zu uploads (before %zu); the log ends:\n%s\n", uploads.size(), before,
                log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            return std::nullopt;
        }
        const auto& upload = uploads.back();
        // Let the road finish (history, clipboard restore) before the next press.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        std::size_t late = 0;
        for (std::size_t i = before; i < uploads.size(); ++i)
            late += uploads[i].received >= released ? 1 : 0;
        return Timing{.releaseToText = seconds(*arrived - released) - seconds(upload.answered - upload.received),
            .releaseToTextWhole = seconds(*arrived - released),
            .uploadsAfterRelease = late,
            .releaseToService = seconds(upload.received - released),
            .serviceToText = seconds(*arrived - upload.answered)};
    }
};

Bench* shared = nullptr;

AppSettings settingsFor(InsertionMethod method)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    if (method == InsertionMethod::paste) {
        // The paste road through a per-application override, as users set it.
        X11ActiveApplication windows;
        const auto frontmost = windows.frontmost();
        const std::string id = frontmost ? AppIDs::storedID(*frontmost).value_or("") : "";
        settings.insertion.appOverrides.push_back({id, "Orvane input target", InsertionMethod::paste, 400, false});
    }
    return settings;
}

// From each press to the first sound the recorder got, as the application
// logs it: the time in which words said would be lost.
void reportFirstSound(benchmark::State& state)
{
    const std::vector<double> delays = shared->app->firstSoundDelays();
    for (double d : delays) std::fprintf(stderr, "%.0f ", d * 1000);
    std::fprintf(stderr, "\n");
    state.counters["first_sound_p50_ms"] = 1000 * percentile(delays, 0.5);
    state.counters["first_sound_max_ms"] = 1000 * percentile(delays, 1.0);
}

void releaseToText(benchmark::State& state, InsertionMethod method)
{
    for (auto _ : state) {
        if (!shared->desktop.focusTarget("line") || !shared->launch(settingsFor(method))) {
            state.SkipWithError("the application did not start");
            return;
        }
        std::vector<double> latencies, before, after;
        for (int i = 0; i < 50; ++i) {
            const auto timing = shared->dictate();
            if (!timing) {
                state.SkipWithError(("dictation " + std::to_string(i + 1) + " brought no text").c_str());
                return;
            }
            latencies.push_back(timing->releaseToText);
            before.push_back(timing->releaseToService);
            after.push_back(timing->serviceToText);
        }
        state.SetIterationTime(percentile(latencies, 0.5));
        state.counters["p50_ms"] = 1000 * percentile(latencies, 0.5);
        state.counters["p95_ms"] = 1000 * percentile(latencies, 0.95);
        state.counters["max_ms"] = 1000 * percentile(latencies, 1.0);
        // The two halves: release to the upload, the answer to the text.
        state.counters["to_service_p50_ms"] = 1000 * percentile(before, 0.5);
        state.counters["after_service_p50_ms"] = 1000 * percentile(after, 0.5);
        reportFirstSound(state);
        shared->app.reset();
    }
}

void BM_ReleaseToTextThroughAccessibility(benchmark::State& state)
{
    releaseToText(state, InsertionMethod::accessibility);
}
BENCHMARK(BM_ReleaseToTextThroughAccessibility)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReleaseToTextByPaste(benchmark::State& state)
{
    releaseToText(state, InsertionMethod::paste);
}
BENCHMARK(BM_ReleaseToTextByPaste)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A take of about 35 s with the service answering every upload after a fixed
// 400 ms: from the release of F6 to the text in the field (the service's time
// included), with decoding while recording off for the cloud (the whole take
// goes up after the release) and on (only the chunks not yet up go), five
// dictations each.
void releaseToTextOfALongTake(benchmark::State& state, bool inCloud)
{
    static const std::optional<Phrase> take = Phrase::joined(Phrase::story(), 0.8, shared->folder.path() / "story");
    for (auto _ : state) {
        if (!take) {
            state.SkipWithError("espeak-ng or sox failed");
            return;
        }
        AppSettings settings = settingsFor(InsertionMethod::accessibility);
        settings.recognition.decodeWhileRecording = true;
        settings.recognition.decodeWhileRecordingInCloud = inCloud;
        if (!shared->desktop.focusTarget("line") || !shared->launch(settings)) {
            state.SkipWithError("the application did not start");
            return;
        }
        shared->service->expectSeconds(0);
        shared->service->delayAnswers(0.4);
        shared->oneUpload = !inCloud;
        std::vector<double> latencies;
        std::vector<double> afterRelease;
        for (int i = 0; i < 5; ++i) {
            const std::size_t before = shared->service->uploads().size();
            const auto timing = shared->dictate(&*take);
            if (!timing) {
                state.SkipWithError(("dictation " + std::to_string(i + 1) + " brought no text").c_str());
                return;
            }
            // The service's 400 ms counts here: the user waits for it.
            latencies.push_back(timing->releaseToTextWhole);
            afterRelease.push_back(static_cast<double>(timing->uploadsAfterRelease));
            std::fprintf(stderr, "cloud switch %s: %zu uploads, %zu after the release, %.0f ms\n", inCloud ? "on" : "off",
                shared->service->uploads().size() - before, timing->uploadsAfterRelease, 1000 * latencies.back());
        }
        state.SetIterationTime(percentile(latencies, 0.5));
        state.counters["p50_ms"] = 1000 * percentile(latencies, 0.5);
        state.counters["max_ms"] = 1000 * percentile(latencies, 1.0);
        state.counters["uploads_after_release_p50"] = percentile(afterRelease, 0.5);
        shared->oneUpload = true;
        shared->app.reset();
    }
}

void BM_LongTakeReleaseToTextCloudSwitchOff(benchmark::State& state)
{
    releaseToTextOfALongTake(state, false);
}
BENCHMARK(BM_LongTakeReleaseToTextCloudSwitchOff)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LongTakeReleaseToTextCloudSwitchOn(benchmark::State& state)
{
    releaseToTextOfALongTake(state, true);
}
BENCHMARK(BM_LongTakeReleaseToTextCloudSwitchOn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Idle for 60 s after the start with an empty history and the cloud engine
// (no model loaded), then 200 dictations: 10 to warm up, 190 more, with the
// resident memory read after the 10th, the 100th and the 200th.
void BM_IdleThen200Dictations(benchmark::State& state)
{
    for (auto _ : state) {
        if (!shared->desktop.focusTarget("line") || !shared->launch(settingsFor(InsertionMethod::accessibility))) {
            state.SkipWithError("the application did not start");
            return;
        }
        const pid_t pid = shared->app->pid();
        std::this_thread::sleep_for(std::chrono::seconds(5)); // the start's own work done
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        const double used = cpuSeconds(pid) - before;
        state.SetIterationTime(used);
        state.counters["idle_cpu_percent"] = 100.0 * used / 60.0;
        const double idle = residentMegabytes(pid);
        state.counters["idle_rss_MB"] = idle;
        double warm = idle;
        double half = idle;
        for (int i = 1; i <= 200; ++i) {
            if (!shared->dictate()) {
                state.SkipWithError(("dictation " + std::to_string(i) + " brought no text").c_str());
                return;
            }
            if (i == 10)
                warm = residentMegabytes(pid);
            if (i == 100)
                half = residentMegabytes(pid);
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double after = residentMegabytes(pid);
        state.counters["rss_after_200_MB"] = after;
        state.counters["growth_MB"] = after - idle;
        state.counters["growth_after_warmup_MB"] = after - warm;
        // Whether it still grows once warm: over the last 100 dictations.
        state.counters["growth_last_100_MB"] = after - half;
        reportFirstSound(state);
        shared->app.reset();
    }
}
BENCHMARK(BM_IdleThen200Dictations)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Bench bench;
    std::string error;
    if (!bench.start(error)) {
        std::fprintf(stderr, "the private desktop did not start: %s\n", error.c_str());
        return 1;
    }
    shared = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared = nullptr;
    return 0;
}
