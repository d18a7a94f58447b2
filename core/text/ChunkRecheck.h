#pragma once

// Words-per-second rules for decoded chunks: when a chunk is suspiciously
// sparse, and which of several re-decodes to keep.

#include <cstddef>
#include <span>

namespace orvane::ChunkRecheck {

inline constexpr double suspiciousWordsPerSecond = 1.0;
inline constexpr double minSpeechSeconds = 4.0;
inline constexpr double maxWordsPerSecond = 4.0;

// At least minSpeechSeconds of speech and fewer than one word per second.
bool isSuspicious(int words, double speechSeconds);

// The index of the candidate with the most words whose rate stays within
// maxWordsPerSecond; candidate 0 (the first decode) needs no rate check and
// wins ties. 0 for fewer than two candidates.
std::size_t best(std::span<const int> wordCounts, double speechSeconds);

} // namespace orvane::ChunkRecheck
