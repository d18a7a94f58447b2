#pragma once

// The Whisper pipeline on whisper.cpp: greedy decoding at temperature 0 with
// fallback steps of 0.2, the thresholds of the original decoder, no
// timestamps, at most one decode at a time per loaded model.

#include <memory>
#include <mutex>

#include "engines/whisper/WhisperContext.h"
#include "engines/whisper/WhisperPipeline.h"

namespace orvane {

// How far one decode may go; the defaults are the engine's, tests shorten them.
struct WhisperDecodeLimits {
    float temperatureIncrement = 0.2f; // 0: no fallback decodes
    int maxTokensPerSegment = 0;       // 0: up to the model's context
    int threads = 0;                   // 0: up to four
};

class WhisperCppPipeline final : public WhisperPipeline {
public:
    using Limits = WhisperDecodeLimits;

    explicit WhisperCppPipeline(std::unique_ptr<whisper::WhisperContext> context, Limits limits = {});

    // Loads a model file (check it first: whisper.cpp trusts what it reads).
    static std::unique_ptr<WhisperPipeline> load(const std::filesystem::path& model, Limits limits = {});

    std::optional<std::vector<int>> tokenize(const std::string& text) override;
    int firstSpecialToken() const override;
    std::vector<WhisperSegment> transcribe(
        std::span<const float> samples, const WhisperDecodeOptions& options, std::stop_token stop) override;

private:
    std::unique_ptr<whisper::WhisperContext> context_;
    Limits limits_;
    std::mutex mutex_; // one decode at a time
};

} // namespace orvane
