#pragma once

// A spoken phrase for the virtual microphone: espeak-ng says the text, sox
// makes it 16 kHz mono 16-bit, as a microphone recording would arrive, with
// the speech between pauses of `padSeconds`.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::e2e {

struct Phrase {
    static constexpr double padSeconds = 0.3;

    std::filesystem::path wav;
    double seconds = 0;

    // None when espeak-ng or sox failed.
    static std::optional<Phrase> make(const std::string& text, const std::filesystem::path& folder);
    // A long take: each sentence made as above, one after another, with
    // `gapSeconds` of silence added between them; `folder` is made if needed.
    static std::optional<Phrase> joined(
        const std::vector<std::string>& sentences, double gapSeconds, const std::filesystem::path& folder);
    // Four Russian sentences of about 8 s each, too long for two to share a
    // chunk of at most 15 s: with pauses of 1.4 s, a take of about 35 s.
    static const std::vector<std::string>& story();
};

} // namespace orvane::e2e
