#pragma once

// What the Whisper-family engine needs of a loaded model: its tokenizer and
// one transcription of 16 kHz mono samples with a language choice and a
// token prompt. whisper.cpp provides it (WhisperCppPipeline); tests give a fake.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace orvane {

struct WhisperDecodeOptions {
    std::optional<std::string> language; // none: detect it
    bool detectLanguage = false;
    std::optional<std::vector<int>> promptTokens;

    friend bool operator==(const WhisperDecodeOptions&, const WhisperDecodeOptions&) = default;
};

struct WhisperSegment {
    std::string text;
    std::optional<std::string> language;

    friend bool operator==(const WhisperSegment&, const WhisperSegment&) = default;
};

class WhisperPipeline {
public:
    virtual ~WhisperPipeline() = default;

    // Token ids of a text; none when the model has no tokenizer.
    virtual std::optional<std::vector<int>> tokenize(const std::string& text) = 0;
    // Ids at or above this are special tokens.
    virtual int firstSpecialToken() const = 0;
    // Throws OrvaneError (cancelled when stopped).
    virtual std::vector<WhisperSegment> transcribe(
        std::span<const float> samples, const WhisperDecodeOptions& options, std::stop_token stop)
        = 0;
};

// Loads a checked model file. Throws OrvaneError.
using WhisperPipelineLoader = std::function<std::unique_ptr<WhisperPipeline>(const std::filesystem::path& model)>;

} // namespace orvane
