#pragma once

// A spoken phrase for the virtual microphone: espeak-ng says the text, sox
// makes it 16 kHz mono 16-bit, as a microphone recording would arrive, with
// the speech between pauses of `padSeconds`.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::e2e {

struct Phrase {
    static constexpr double padSeconds = 0.3;

    std::filesystem::path wav;
    double seconds = 0;

    // None when espeak-ng or sox failed.
    static std::optional<Phrase> make(const std::string& text, const std::filesystem::path& folder);
};

} // namespace orvane::e2e
