#pragma once

#include <memory>

#include "engines/common/SpeechDetector.h"
#include "engines/common/SpeechGate.h"
#include "engines/sherpa/SherpaVoiceDetector.h"

namespace orvane::sherpa {

// The voice-activity gate's settings on sherpa-onnx's Silero detector. The
// library has no padding setting: the detector pads every stretch itself.
struct GateSettings {
    SileroSettings silero{
        .threshold = 0.85f,
        .minSilenceSeconds = 0.75f,
        .minSpeechSeconds = 0.15f,
        .maxSpeechSeconds = 14.0f,
    };
    double paddingSeconds = 0.1;

    friend bool operator==(const GateSettings&, const GateSettings&) = default;
};

// The gate's detector: Silero VAD v5 through sherpa-onnx, stretches widened by
// the padding on both sides (the gate clamps them to the samples).
class SileroSpeechDetector final : public SpeechDetector {
public:
    // Throws OrvaneError when the model is missing or refused.
    SileroSpeechDetector(const std::filesystem::path& model, const GateSettings& settings);

    std::vector<Segment> segment(std::span<const float> samples) override;
    // Each sample heard once: the stretches closed so far, and all at the close.
    std::vector<Segment> listen(std::span<const float> samples) override;
    std::vector<Segment> close() override;

private:
    std::vector<Segment> padded(const std::vector<SampleSpan>& spans) const;

    std::unique_ptr<SherpaVoiceDetector> vad_;
    double padding_;
};

// The one gate of the application, on the Silero model of this installation.
SpeechGate& sharedSpeechGate();

} // namespace orvane::sherpa
