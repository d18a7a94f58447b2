/*
 * Drives a sherpa-onnx Silero voice-activity detector over 16 kHz samples and turns the stretches
 * it closes into sample spans. accept hands the library samples in whole windows, and a partial
 * window waits in pending_ between listen calls. collect drains closed stretches into spans_.
 * restart clears both and resets the library so that indices count from zero again. close feeds
 * the rest, flushes, hands back spans_ and restarts, and segment is restart, listen and close in
 * one call.
 */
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
    // The variable wins only when it is set and non-empty; otherwise the path fixed at build time
    // as ORVANE_SILERO_VAD_MODEL is used.
    if (const char* path = std::getenv("ORVANE_SILERO_VAD_MODEL"); path && *path) {
        return path;
    }
    return ORVANE_SILERO_VAD_MODEL;
}

std::unique_ptr<SherpaVoiceDetector> SherpaVoiceDetector::create(
    const std::filesystem::path& model, const SileroSettings& settings)
{
    std::error_code ec;
    // The error_code form reports an unreadable path as a missing model instead of throwing a
    // filesystem exception.
    if (!std::filesystem::is_regular_file(model, ec)) {
        throw OrvaneError::modelNotInstalled(model.filename().string());
    }
    // Kept in a local because config holds only its c_str pointer during the create call. config{}
    // zeroes every field not set below, the TEN detector's included.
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
    // The window is at least 1 sample, because with 0 the loop in listen would never advance.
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
    restart();
    listen(samples);
    return close();
}

void SherpaVoiceDetector::collect()
{
    while (!sherpa::sherpaOnnx().VoiceActivityDetectorEmpty(vad_)) {
        const SherpaOnnxSpeechSegment* s = sherpa::sherpaOnnx().VoiceActivityDetectorFront(vad_);
        if (s) {
            // start counts from the last reset, so spans index into the recording since restart;
            // end is start plus the segment's n samples.
            spans_.push_back({s->start, int64_t(s->start) + s->n});
            sherpa::sherpaOnnx().DestroySpeechSegment(s);
        }
        sherpa::sherpaOnnx().VoiceActivityDetectorPop(vad_);
    }
}

void SherpaVoiceDetector::restart()
{
    pending_.clear();
    spans_.clear();
    try {
        sherpa::sherpaOnnx().VoiceActivityDetectorReset(vad_);
    } catch (const std::exception& e) {
        throw OrvaneError::engineUnavailable(std::string("voice activity detector: ") + e.what());
    }
}

void SherpaVoiceDetector::accept(std::span<const float> samples)
{
    sherpa::sherpaOnnx().VoiceActivityDetectorAcceptWaveform(vad_, samples.data(), int32_t(samples.size()));
    collect();
}

std::vector<SampleSpan> SherpaVoiceDetector::listen(std::span<const float> samples)
{
    try {
        // One window per call: the library decides speech or silence once per
        // call over everything it was given, so a larger block would merge stretches.
        if (!pending_.empty()) {
            // pending_ always holds fewer than window_ samples, so this tops it up to at most one
            // window. Example with window 512: 300 pending and 1000 new takes 212 and sends the
            // full 512. It then sends one more window of 512 and keeps the last 276 pending.
            const size_t more = std::min(window_ - pending_.size(), samples.size());
            pending_.insert(pending_.end(), samples.begin(), samples.begin() + std::ptrdiff_t(more));
            samples = samples.subspan(more);
            if (pending_.size() < window_) {
                return spans_;
            }
            accept(pending_);
            pending_.clear();
        }
        for (; samples.size() >= window_; samples = samples.subspan(window_)) {
            accept(samples.first(window_));
        }
    } catch (const std::exception& e) {
        throw OrvaneError::engineUnavailable(std::string("voice activity detector: ") + e.what());
    }
    pending_.assign(samples.begin(), samples.end());
    return spans_;
}

std::vector<SampleSpan> SherpaVoiceDetector::close()
{
    try {
        // The last, shorter window, then the stretch still open.
        if (!pending_.empty()) {
            accept(pending_);
        }
        sherpa::sherpaOnnx().VoiceActivityDetectorFlush(vad_);
        collect();
    } catch (const std::exception& e) {
        throw OrvaneError::engineUnavailable(std::string("voice activity detector: ") + e.what());
    }
    // Moved out before restart, which clears spans_ and pending_ and resets the detector for the
    // next recording.
    std::vector<SampleSpan> spans = std::move(spans_);
    restart();
    return spans;
}

} // namespace orvane::sherpa
