#include "engines/sherpa/SherpaVoiceDetector.h"

#include "core/common/OrvaneError.h"
#include "engines/sherpa/SherpaOnnxLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace orvane::sherpa {

namespace {

// Longest stretch the detector keeps in its own buffer, in seconds. A stretch
// longer than the maximum speech duration is split by the detector first.
constexpr float bufferSeconds = 60.0f;

} // namespace

std::string runtimeVersion()
{
    return sherpa::sherpaOnnx().GetVersionStr();
}

std::string runtimeGitSha()
{
    return sherpa::sherpaOnnx().GetGitSha1();
}

std::filesystem::path sileroModelPath()
{
    if (const char* path = std::getenv("ORVANE_SILERO_VAD_MODEL"); path && *path) {
        return path;
    }
    return ORVANE_SILERO_VAD_MODEL;
}

std::unique_ptr<SherpaVoiceDetector> SherpaVoiceDetector::create(
    const std::filesystem::path& model, const SileroSettings& settings)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model, ec)) {
        throw OrvaneError::modelNotInstalled(model.filename().string());
    }
    const std::string modelPath = model.string();
    SherpaOnnxVadModelConfig config{};
    config.silero_vad.model = modelPath.c_str();
    config.silero_vad.threshold = settings.threshold;
    config.silero_vad.min_silence_duration = settings.minSilenceSeconds;
    config.silero_vad.min_speech_duration = settings.minSpeechSeconds;
    config.silero_vad.max_speech_duration = settings.maxSpeechSeconds;
    config.silero_vad.window_size = settings.windowSize;
    config.sample_rate = 16000;
    config.num_threads = settings.threads;
    config.provider = "cpu";
    config.debug = settings.debug ? 1 : 0;

    const SherpaOnnxVoiceActivityDetector* vad = nullptr;
    try {
        vad = sherpa::sherpaOnnx().CreateVoiceActivityDetector(&config, bufferSeconds);
    } catch (const std::exception& e) {
        throw OrvaneError::engineUnavailable(std::string("voice activity detector: ") + e.what());
    }
    if (!vad) {
        throw OrvaneError::engineUnavailable("voice activity detector: the runtime refused the model");
    }
    return std::make_unique<SherpaVoiceDetector>(vad, size_t(std::max(settings.windowSize, 1)));
}

SherpaVoiceDetector::SherpaVoiceDetector(const SherpaOnnxVoiceActivityDetector* adopted, size_t window)
    : vad_(adopted)
    , window_(window)
{
}

SherpaVoiceDetector::~SherpaVoiceDetector()
{
    sherpa::sherpaOnnx().DestroyVoiceActivityDetector(vad_);
}

std::vector<SampleSpan> SherpaVoiceDetector::segment(std::span<const float> samples)
{
    std::vector<SampleSpan> spans;
    auto collect = [&] {
        while (!sherpa::sherpaOnnx().VoiceActivityDetectorEmpty(vad_)) {
            const SherpaOnnxSpeechSegment* s = sherpa::sherpaOnnx().VoiceActivityDetectorFront(vad_);
            if (s) {
                spans.push_back({s->start, int64_t(s->start) + s->n});
                sherpa::sherpaOnnx().DestroySpeechSegment(s);
            }
            sherpa::sherpaOnnx().VoiceActivityDetectorPop(vad_);
        }
    };
    try {
        sherpa::sherpaOnnx().VoiceActivityDetectorReset(vad_);
        // One window per call: the library decides speech or silence once per
        // call over everything it was given, so a larger block would merge stretches.
        for (size_t at = 0; at < samples.size(); at += window_) {
            const size_t n = std::min(window_, samples.size() - at);
            sherpa::sherpaOnnx().VoiceActivityDetectorAcceptWaveform(vad_, samples.data() + at, int32_t(n));
            collect();
        }
        sherpa::sherpaOnnx().VoiceActivityDetectorFlush(vad_);
        collect();
        sherpa::sherpaOnnx().VoiceActivityDetectorReset(vad_);
    } catch (const std::exception& e) {
        throw OrvaneError::engineUnavailable(std::string("voice activity detector: ") + e.what());
    }
    return spans;
}

} // namespace orvane::sherpa
