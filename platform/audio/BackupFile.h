#pragma once

// The recorder's rolling backup of a take: a 16 kHz mono 16-bit WAV file
// whose header always counts exactly the samples it holds. A take's first
// write (or one after the file vanished or was cut) replaces the file whole
// through a temporary file and a rename; later writes append only the new
// samples and then fix the header. Failures throw OrvaneError::storage with
// the failing call and the system's reason.

#include <cstddef>
#include <filesystem>
#include <span>

namespace orvane::BackupFile {

inline constexpr double sampleRate = 16000;

// The whole take, replacing the file at once, so that it is never seen half
// written.
void writeWhole(const std::filesystem::path& url, std::span<const float> samples);

// Writes `fresh` right after the first `flushed` samples (over whatever an
// earlier, interrupted write left there, so nothing is written twice), cuts
// the file to `total` samples and then writes the header for them.
void append(const std::filesystem::path& url, std::size_t flushed, std::span<const float> fresh, std::size_t total);

// True when the file at `url` is a regular file long enough to still hold
// the first `flushed` samples.
bool holdsFlushed(const std::filesystem::path& url, std::size_t flushed);

} // namespace orvane::BackupFile
