#include "engines/sherpa/SileroSpeechDetector.h"

namespace orvane::sherpa {

SileroSpeechDetector::SileroSpeechDetector(const std::filesystem::path& model, const GateSettings& settings)
    : vad_(SherpaVoiceDetector::create(model, settings.silero))
    , padding_(settings.paddingSeconds)
{
}

std::vector<SpeechDetector::Segment> SileroSpeechDetector::segment(std::span<const float> samples)
{
    std::vector<Segment> segments;
    for (const auto& span : vad_->segment(samples)) {
        segments.push_back({double(span.start) / SpeechGate::sampleRate - padding_,
            double(span.end) / SpeechGate::sampleRate + padding_});
    }
    return segments;
}

SpeechGate& sharedSpeechGate()
{
    static SpeechGate gate([] { return std::make_unique<SileroSpeechDetector>(sileroModelPath(), GateSettings{}); },
        SystemClock::shared());
    return gate;
}

} // namespace orvane::sherpa
