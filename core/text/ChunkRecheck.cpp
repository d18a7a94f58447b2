/*
 * Applies the header's words-per-second thresholds to the word counts of one chunk.
 */
#include "core/text/ChunkRecheck.h"

#include <algorithm>

namespace orvane::ChunkRecheck {

bool isSuspicious(int words, double speechSeconds)
{
    return speechSeconds >= minSpeechSeconds && static_cast<double>(words) / speechSeconds < suspiciousWordsPerSecond;
}

std::size_t best(std::span<const int> wordCounts, double speechSeconds)
{
    std::size_t chosen = 0;
    // Zero or negative speech counts as 0.1 s so the rate never divides by zero; the strict >
    // keeps the earlier candidate on ties.
    const double seconds = std::max(speechSeconds, 0.1);
    for (std::size_t i = 1; i < wordCounts.size(); ++i) {
        if (wordCounts[i] > wordCounts[chosen] && static_cast<double>(wordCounts[i]) / seconds <= maxWordsPerSecond)
            chosen = i;
    }
    return chosen;
}

} // namespace orvane::ChunkRecheck
