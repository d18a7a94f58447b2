/*
 * Adapts SherpaVoiceDetector to the SpeechDetector interface by turning sample spans into seconds,
 * widened by the padding on each side. It also builds the application's single speech gate.
 */
#include "engines/sherpa/SileroSpeechDetector.h"

namespace orvane::sherpa {

SileroSpeechDetector::SileroSpeechDetector(const std::filesystem::path& model, const GateSettings& settings)
    : vad_(SherpaVoiceDetector::create(model, settings.silero))
    , padding_(settings.paddingSeconds)
{
}

std::vector<SpeechDetector::Segment> SileroSpeechDetector::padded(const std::vector<SampleSpan>& spans) const
{
    std::vector<Segment> segments;
    for (const auto& span : spans) {
        // Example at 16000 samples per second with 0.1 padding: span [8000, 24000) becomes 0.4 to
        // 1.6 seconds, and a span starting at 0 starts at -0.1.
        segments.push_back({double(span.start) / SpeechGate::sampleRate - padding_,
            double(span.end) / SpeechGate::sampleRate + padding_});
    }
    return segments;
}

std::vector<SpeechDetector::Segment> SileroSpeechDetector::segment(std::span<const float> samples)
{
    return padded(vad_->segment(samples));
}

std::vector<SpeechDetector::Segment> SileroSpeechDetector::listen(std::span<const float> samples)
{
    return padded(vad_->listen(samples));
}

std::vector<SpeechDetector::Segment> SileroSpeechDetector::close()
{
    return padded(vad_->close());
}

SpeechGate& sharedSpeechGate()
{
    // A function-local static, so the gate is built once, on the first call, even when several
    // threads call at the same time.
    static SpeechGate gate([] { return std::make_unique<SileroSpeechDetector>(sileroModelPath(), GateSettings{}); },
        SystemClock::shared());
    return gate;
}

} // namespace orvane::sherpa
