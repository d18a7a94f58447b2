#pragma once

// A tiny scripted Parakeet (NeMo TDT) model written by tiny_parakeet.py with
// Debian's python3-onnx: whatever it hears, sherpa-onnx's real feature
// extraction, encoder run and greedy TDT search make "hello tiny world" of it.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::test {

inline constexpr const char* tinyParakeetText = "hello tiny world";

// Writes encoder, decoder, joiner and tokens.txt into `folder`; false when python3 failed.
inline bool writeTinyParakeetModel(const std::filesystem::path& folder)
{
    const std::string command
        = "/usr/bin/python3 '" ORVANE_TINY_PARAKEET_SCRIPT "' '" + folder.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace orvane::test
