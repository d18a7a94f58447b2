#pragma once

// A spoken English phrase for tests of real recognisers: espeak-ng speaks it,
// sox makes 16 kHz mono float samples of it. Empty when either tool fails.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvane::test {

inline std::vector<float> spokenClip(const std::filesystem::path& folder, const std::string& text)
{
    const std::filesystem::path raw = folder / "speech.f32";
    const std::string command = "espeak-ng -v en-us -s 140 '" + text
        + "' --stdout | sox -q -t wav - -r 16000 -c 1 -e float -b 32 -t raw '" + raw.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    return samples;
}

} // namespace orvane::test
