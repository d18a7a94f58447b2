#pragma once

// A spoken phrase for the virtual microphone: espeak-ng says the text, sox
// makes it 16 kHz mono 16-bit, as a microphone recording would arrive.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::e2e {

struct Phrase {
    std::filesystem::path wav;
    double seconds = 0;

    // None when espeak-ng or sox failed.
    static std::optional<Phrase> make(const std::string& text, const std::filesystem::path& folder);
};

} // namespace orvane::e2e
