#pragma once

// What the Parakeet engine needs of a loaded transducer: one recognition of
// 16 kHz mono samples with a fresh decoder state. sherpa-onnx's offline
// recogniser provides it (SherpaParakeetRecognizer); tests give a fake.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace orvane {

class ParakeetRecognizer {
public:
    virtual ~ParakeetRecognizer() = default;
    // Throws OrvaneError.
    virtual std::string recognize(std::span<const float> samples, const std::optional<std::string>& language) = 0;
};

// Loads the checked model files of a folder. Throws OrvaneError.
using ParakeetLoader = std::function<std::unique_ptr<ParakeetRecognizer>(const std::filesystem::path& folder)>;

} // namespace orvane
