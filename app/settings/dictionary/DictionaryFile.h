#pragma once

// The dictionary's text file on disk: read whole as UTF-8 (within a size far
// above any real dictionary) and written atomically. Failures throw
// OrvaneError::storage whose message is a short Russian description.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::settings::DictionaryFile {

// 16 MiB: a dictionary of 100,000 long lines is still far below.
inline constexpr std::uintmax_t maxBytes = 16u << 20;

// The text without a leading byte-order mark.
std::string read(const std::filesystem::path& file);
// Replaces the file with the text, or leaves it as it was.
void write(const std::filesystem::path& file, const std::string& text);

} // namespace orvane::settings::DictionaryFile
