// The recorder's hot path and its start-up: the sample-rate conversion of
// microphone buffers beside a plain copy of the same frames, and the time
// from start() to the first converted buffer against a private PulseAudio
// daemon fed like a real microphone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "core/common/Clock.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/BufferConverter.h"
#include "platform/pulse/PulseAudioDevices.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/tests/pulse/PulseServer.h"

using namespace orvane;

namespace {

// 20 ms buffers of 48 kHz stereo, the commonest microphone format.
std::vector<float> microphoneBuffer()
{
    // There are 960 frames × 2 interleaved channels, since 48,000 frames per second × 0.02 s =
    // 960.
    std::vector<float> buffer(960 * 2);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = 0.3f * std::sin(static_cast<float>(i / 2) * 0.05f);
    return buffer;
}

void BM_PlainCopy(benchmark::State& state)
{
    const auto input = microphoneBuffer();
    std::vector<float> output(input.size());
    for (auto _ : state) {
        // This copies the same 1,920 floats that the converter reads. ClobberMemory forces the
        // write to be kept, so the copy is not optimised away.
        std::memcpy(output.data(), input.data(), input.size() * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    // Items are counted in frames (960 per buffer), as in the conversion benchmark, so the two
    // rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * 960);
}
BENCHMARK(BM_PlainCopy);

void BM_ConvertStreaming48kStereoTo16kMono(benchmark::State& state)
{
    const auto input = microphoneBuffer();
    // The converter is made once, outside the loop, so each iteration converts the next buffer
    // with the same converter, as a live stream would.
    auto converter = BufferConverter::make({48000, 2}, AudioRecorder::targetFormat(), true);
    for (auto _ : state) {
        auto out = converter->convert(input, true);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 960);
}
BENCHMARK(BM_ConvertStreaming48kStereoTo16kMono);

void BM_ConvertSameRateMono(benchmark::State& state)
{
    std::vector<float> input(320, 0.1f);
    // Input and output formats are identical, so this measures the converter's cost when no format
    // change is needed.
    auto converter = BufferConverter::make(AudioRecorder::targetFormat(), AudioRecorder::targetFormat(), true);
    for (auto _ : state) {
        auto out = converter->convert(input, true);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 320);
}
BENCHMARK(BM_ConvertSameRateMono);

void BM_StartToFirstBuffer(benchmark::State& state)
{
    test::PulseServer server;
    // The benchmark is skipped rather than failed when the private daemon cannot be started.
    if (!server.ready()) {
        state.SkipWithError("the PulseAudio daemon did not start");
        return;
    }
    // Devices and capture share one connection to the daemon.
    auto connection = std::make_shared<pulse::PulseConnection>();
    pulse::PulseAudioDevices devices(connection);
    pulse::PulseCapture capture(connection);
    ManualScheduler timers;
    AudioRecorder recorder(capture, devices, timers);
    std::mutex mutex;
    std::condition_variable arrived;
    bool first = false;
    // The callback sets `first` under the mutex and wakes the waiting loop. Only whether a buffer
    // arrived matters, not its contents.
    recorder.setOnSamples([&](const std::vector<float>&) {
        std::lock_guard lock(mutex);
        first = true;
        arrived.notify_all();
    });
    for (auto _ : state) {
        {
            // The flag is cleared before start(), so a buffer left from the previous iteration
            // cannot end this wait early.
            std::lock_guard lock(mutex);
            first = false;
        }
        const auto began = std::chrono::steady_clock::now();
        recorder.start(std::nullopt, std::nullopt, SystemClock::shared().uptime());
        std::unique_lock lock(mutex);
        // The predicate form handles spurious wake-ups and a callback that ran before the wait
        // began. The wait gives up after 5 s.
        if (!arrived.wait_for(lock, std::chrono::seconds(5), [&] { return first; })) {
            state.SkipWithError("no buffer within 5 s");
            break;
        }
        // Only the span from start() to the first buffer is recorded; the stop() below is outside
        // the measured time.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        // The mutex is released before stop(), so a callback arriving meanwhile is not left
        // waiting on it.
        lock.unlock();
        recorder.stop();
    }
}
// UseManualTime makes the reported time the one passed to SetIterationTime. The run is fixed at 20
// starts.
BENCHMARK(BM_StartToFirstBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
