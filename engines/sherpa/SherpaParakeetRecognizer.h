#pragma once

// Parakeet TDT v3 on sherpa-onnx's offline transducer ("nemo_transducer"):
// owns the recogniser and makes a stream, and so a fresh decoder state, per
// recognition. sherpa-onnx ends the process on some bad models, so only
// files that passed their size and sha256 check may be handed here.

#include <mutex>

#include "engines/sherpa/ParakeetRecognizer.h"

struct SherpaOnnxOfflineRecognizer;

namespace orvane {

class SherpaParakeetRecognizer final : public ParakeetRecognizer {
public:
    // Throws OrvaneError modelNotInstalled when the library refuses the model.
    explicit SherpaParakeetRecognizer(const std::filesystem::path& folder, int threads = 2);
    ~SherpaParakeetRecognizer() override;
    SherpaParakeetRecognizer(const SherpaParakeetRecognizer&) = delete;
    SherpaParakeetRecognizer& operator=(const SherpaParakeetRecognizer&) = delete;

    // The transducer takes no language: it finds it by itself.
    std::string recognize(std::span<const float> samples, const std::optional<std::string>& language) override;

private:
    const SherpaOnnxOfflineRecognizer* recognizer_ = nullptr;
    std::mutex mutex_;
};

} // namespace orvane
