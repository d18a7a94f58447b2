#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SherpaOnnxVoiceActivityDetector;

namespace orvane::sherpa {

// sherpa-onnx's version text ("1.13.4") and git hash, as the library reports them.
std::string runtimeVersion();
std::string runtimeGitSha();

// Where the Silero VAD v5 model is: $ORVANE_SILERO_VAD_MODEL when set, else the
// copy that scripts/deps/runtimes.sh unpacked when this build was configured.
std::filesystem::path sileroModelPath();

// The Silero detector's settings as sherpa-onnx takes them (seconds, 16 kHz).
// sherpa-onnx closes a speech stretch when the probability falls below
// threshold - 0.15.
struct SileroSettings {
    float threshold = 0.5f;
    float minSilenceSeconds = 0.5f;
    float minSpeechSeconds = 0.25f;
    float maxSpeechSeconds = 20.0f;
    int32_t windowSize = 512;
    int32_t threads = 1;
    bool debug = false; // the library prints the configuration it read

    friend bool operator==(const SileroSettings&, const SileroSettings&) = default;
};

// One speech stretch as sample indices of the samples given: [start, end).
struct SampleSpan {
    int64_t start = 0;
    int64_t end = 0;

    friend bool operator==(const SampleSpan&, const SampleSpan&) = default;
};

// Owns one sherpa-onnx voice-activity detector and destroys it once. Not
// thread-safe: one segmentation at a time.
class SherpaVoiceDetector {
public:
    // Throws OrvaneError modelNotInstalled when the model file is missing, and
    // engineUnavailable when the library refuses it (also when an exception
    // escapes the C function, as onnxruntime's do on damaged files).
    static std::unique_ptr<SherpaVoiceDetector> create(
        const std::filesystem::path& model, const SileroSettings& settings);

    // Takes ownership of a detector the library created; `window` as configured.
    SherpaVoiceDetector(const SherpaOnnxVoiceActivityDetector* adopted, size_t window);
    ~SherpaVoiceDetector();
    SherpaVoiceDetector(const SherpaVoiceDetector&) = delete;
    SherpaVoiceDetector& operator=(const SherpaVoiceDetector&) = delete;

    // Runs the detector over 16 kHz mono samples from a fresh state and gives
    // the speech stretches in order. Throws OrvaneError engineUnavailable when the
    // runtime throws.
    std::vector<SampleSpan> segment(std::span<const float> samples);

    // The same pass over a recording that grows, each sample heard once:
    // `listen` hears the next samples and gives the stretches closed so far
    // (the detector closes one once it has heard the silence after it);
    // `close` hears the end and gives every stretch of the recording, the
    // same as `segment` of all its samples; the next `listen` begins a new
    // recording. Throw as `segment` does.
    std::vector<SampleSpan> listen(std::span<const float> samples);
    std::vector<SampleSpan> close();

private:
    void restart();
    // Gives the library these samples in one call and collects what it closed.
    void accept(std::span<const float> samples);
    void collect();

    const SherpaOnnxVoiceActivityDetector* vad_;
    size_t window_;
    std::vector<float> pending_;    // heard, short of a whole window
    std::vector<SampleSpan> spans_; // closed in the recording so far
};

} // namespace orvane::sherpa
