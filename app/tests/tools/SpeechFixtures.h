#pragma once

// Spoken WAV files for the tools' tests, made on the spot with espeak-ng and
// converted with sox to 16 kHz mono 16-bit, the recorder's own format.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvane::test {

inline std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

// Writes `phrase` spoken in `voice` to `folder`/`name` and returns its path.
inline std::filesystem::path spokenWav(
    const std::filesystem::path& folder, const std::string& name, const std::string& phrase, const std::string& voice)
{
    const auto raw = folder / (name + ".espeak.wav");
    const auto wav = folder / name;
    const std::string speak = "espeak-ng -v " + shellQuoted(voice) + " -w " + shellQuoted(raw.string()) + " "
        + shellQuoted(phrase) + " >/dev/null 2>&1";
    const std::string convert
        = "sox " + shellQuoted(raw.string()) + " -r 16000 -c 1 -b 16 " + shellQuoted(wav.string()) + " >/dev/null 2>&1";
    if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0)
        throw std::runtime_error("espeak-ng or sox failed for " + name);
    std::filesystem::remove(raw);
    return wav;
}

} // namespace orvane::test
