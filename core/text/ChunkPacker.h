#pragma once

// Packs the speech ranges of a sample buffer into decoder chunks of at most a
// given length: short ranges go together with a fixed pause between them and
// a pad of silence at both ends; ranges longer than the maximum are first cut
// at quiet points.

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::ChunkPacker {

// Silence between two pieces of speech in one chunk (0.3 s at 16 kHz).
inline constexpr std::int64_t pauseSamples = 4800;
// Silence before and after the speech of a chunk (0.1 s at 16 kHz).
inline constexpr std::int64_t padSamples = 1600;

// A half-open range of sample indices.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;

    friend bool operator==(const Range&, const Range&) = default;
};

struct Chunk {
    // Pad, speech pieces separated by pauses, pad; empty for chunks before audioFrom.
    std::vector<float> audio;
    // Sample index (exclusive) at which the chunk's last speech range ends.
    std::int64_t end = 0;
    // Speech samples of the chunk over the sample rate (pauses and pads not counted).
    double speechSeconds = 0;

    friend bool operator==(const Chunk&, const Chunk&) = default;
};

// Chunks for the speech ranges (ascending, not overlapping) of samples.
// Chunks with an index below audioFrom come back without audio; their ends
// and speech seconds are the same whatever audioFrom is. Parts of ranges
// outside the buffer are ignored.
std::vector<Chunk> pack(std::span<const Range> ranges, std::span<const float> samples, double maxSeconds,
    double sampleRate, std::int64_t audioFrom);

} // namespace orvane::ChunkPacker
