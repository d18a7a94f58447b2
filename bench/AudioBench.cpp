// Ten minutes of 16 kHz audio through the WAV writer, the reader and silence
// trimming, beside plain copies of the same bytes so the ratio to memory speed
// shows in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "core/engine/AudioDSP.h"
#include "core/engine/WAVEncoder.h"

using namespace orvane;

namespace {

const AudioClip& tenMinutes()
{
    static const AudioClip clip = [] {
        AudioClip c{std::vector<float>(16000 * 600), 16000};
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            // Speech-like bursts with quiet gaps and quiet lead-in and tail.
            bool voiced = (i / 16000) % 3 != 0 && i > 16000 * 5 && i < c.samples.size() - 16000 * 5;
            c.samples[i] = (voiced ? 0.3f : 0.001f) * std::sin(static_cast<float>(i) * 0.05f);
        }
        return c;
    }();
    return clip;
}

void copyFloats(benchmark::State& state)
{
    const auto& clip = tenMinutes();
    std::vector<float> out(clip.samples.size());
    for (auto _ : state) {
        std::memcpy(out.data(), clip.samples.data(), clip.samples.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * clip.samples.size() * sizeof(float)));
}

// The reader and the trimmer return fresh buffers; on a virtual machine most of
// their time is the kernel handing out new pages, which this baseline shows.
void copyIntoFreshBuffer(benchmark::State& state)
{
    const auto& clip = tenMinutes();
    for (auto _ : state) {
        std::vector<float> out(clip.samples.begin(), clip.samples.end());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * clip.samples.size() * sizeof(float)));
}

void encode(benchmark::State& state)
{
    const auto& clip = tenMinutes();
    for (auto _ : state) {
        auto bytes = WAVEncoder::encode(clip);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * clip.samples.size() * sizeof(float)));
}

void copyWavBytes(benchmark::State& state)
{
    const auto bytes = WAVEncoder::encode(tenMinutes());
    std::vector<std::uint8_t> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void decode(benchmark::State& state)
{
    const auto bytes = WAVEncoder::encode(tenMinutes());
    for (auto _ : state) {
        auto clip = WAVEncoder::decode(bytes);
        benchmark::DoNotOptimize(clip->samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void trimSilence(benchmark::State& state)
{
    const auto& clip = tenMinutes();
    for (auto _ : state) {
        auto trimmed = AudioDSP::trimSilence(clip, 0.25);
        benchmark::DoNotOptimize(trimmed.samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * clip.samples.size() * sizeof(float)));
}

} // namespace

BENCHMARK(copyFloats)->Unit(benchmark::kMillisecond);
BENCHMARK(copyIntoFreshBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(encode)->Unit(benchmark::kMillisecond);
BENCHMARK(copyWavBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(decode)->Unit(benchmark::kMillisecond);
BENCHMARK(trimSilence)->Unit(benchmark::kMillisecond);
