// The voice-activity gate's detector (Silero VAD v5 on sherpa-onnx, one
// thread) against real time: "audio_s" is seconds of audio segmented per
// second of wall time, i.e. the real-time factor. Baseline: a plain copy of
// the same samples.

#include "engines/sherpa/SherpaVoiceDetector.h"
#include "engines/sherpa/SileroSpeechDetector.h"

#include "core/engine/WAVEncoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// About a minute of espeak-ng speech with pauses, at 16 kHz.
const std::vector<float>& speech()
{
    // Built once per process on the first call, so the speech synthesis and resampling happen
    // before any timing. When espeak-ng or sox fails, or the WAV does not decode, the result stays
    // empty, and BM_SileroSegment skips on that.
    static const std::vector<float> samples = [] {
        // The process id in the folder name keeps two runs at the same time from writing the same
        // files.
        const auto folder = std::filesystem::temp_directory_path() / ("orvane-vad-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const auto raw = folder / "raw.wav";
        const auto wav = folder / "speech.wav";
        // espeak-ng writes the raw clip, then sox converts it to 16 kHz, mono, 16-bit and appends
        // 1.5 s of silence, so every repetition ends in a pause the detector must close.
        const std::string command = "espeak-ng -v en -w '" + raw.string()
            + "' 'One quick sentence to start with. Then a longer one, spoken a little more slowly, with a pause.' && "
              "sox '"
            + raw.string() + "' -r 16000 -c 1 -b 16 '" + wav.string() + "' pad 0 1.5";
        std::vector<float> one;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(wav, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (auto clip = orvane::WAVEncoder::decode(bytes)) {
                one = std::move(clip->samples);
            }
        }
        // Removed whether or not the commands succeeded; only the decoded samples are kept.
        std::filesystem::remove_all(folder);
        std::vector<float> all;
        // Appends whole copies until at least 60 × 16000 = 960,000 samples, so the total
        // overshoots a minute: a 7 s clip (112,000 samples) gives 9 copies, 63 s. The empty check
        // stops the loop when no clip was made.
        while (!one.empty() && all.size() < 60 * 16000) {
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }();
    return samples;
}

void BM_CopyBaseline(benchmark::State& state)
{
    const auto& samples = speech();
    for (auto _ : state) {
        std::vector<float> copy(samples);
        benchmark::DoNotOptimize(copy.data());
    }
    // audio_s is the seconds of audio in one pass; kIsIterationInvariantRate multiplies it by the
    // iterations and divides by elapsed time, giving seconds of audio per wall second.
    state.counters["audio_s"]
        = benchmark::Counter(double(samples.size()) / 16000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond);

void BM_SileroSegment(benchmark::State& state)
{
    const auto& samples = speech();
    if (samples.empty()) {
        state.SkipWithError("espeak-ng or sox is missing");
        return;
    }
    // The model loads once, outside the timed loop; BM_SileroCreate times loading separately.
    orvane::sherpa::SileroSpeechDetector detector(orvane::sherpa::sileroModelPath(), {});
    size_t segments = 0;
    for (auto _ : state) {
        segments = detector.segment(samples).size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["audio_s"]
        = benchmark::Counter(double(samples.size()) / 16000, benchmark::Counter::kIsIterationInvariantRate);
    // The segment count of the last pass; it should match from pass to pass on the same input.
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_SileroSegment)->Unit(benchmark::kMillisecond);

void BM_SileroCreate(benchmark::State& state)
{
    for (auto _ : state) {
        // The detector is destroyed at the end of each pass, so its teardown is timed with its
        // creation.
        auto detector = orvane::sherpa::SherpaVoiceDetector::create(orvane::sherpa::sileroModelPath(), {});
        benchmark::DoNotOptimize(detector.get());
    }
}
BENCHMARK(BM_SileroCreate)->Unit(benchmark::kMillisecond);

} // namespace
