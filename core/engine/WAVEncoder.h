#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/engine/AudioClip.h"

// The one audio file format of the system: 16-bit PCM mono WAV with a 44-byte
// header. The header can be rewritten in place after the data has grown.
namespace orvane::WAVEncoder {

inline constexpr std::size_t headerSize = 44;

std::vector<std::uint8_t> encode(const AudioClip& clip);
// Exactly 44 bytes. Sizes beyond the format's 32-bit fields and sample rates
// that are negative, not a number or too large are clamped to what fits.
std::vector<std::uint8_t> header(std::uint64_t sampleCount, double sampleRate);
// Two bytes per sample, little-endian; samples are clamped to -1...1, NaN gives full scale.
std::vector<std::uint8_t> pcm(std::span<const float> samples);
// Absent when the bytes are not a readable 16-bit WAV (shorter than the header
// included). Never reads outside the buffer.
std::optional<AudioClip> decode(std::span<const std::uint8_t> bytes);
// A WAV file read whole and decoded; absent when it cannot be read or decoded.
std::optional<AudioClip> decodeFile(const std::filesystem::path& file);

} // namespace orvane::WAVEncoder
