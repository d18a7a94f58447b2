#pragma once

// What the audio decoder process (orvane-audio-decoder) and the application
// say to each other. The application opens the file and starts the decoder
// with it as descriptor 3 and the write end of a pipe as descriptor 4:
//
//     orvane-audio-decoder <file name> <longest clip in seconds> <memory limit in bytes>
//
// (the name only hints at the format by its extension; nothing is opened by
// it). The decoder writes messages to the pipe: any number of `samples`,
// then one `end` or one `failure`, and nothing after. A message is a header
// followed by `size` bytes:
//
//     samples   16 kHz mono float samples in -1...1 (size: a multiple of 4,
//               at most maxSamplesBytes)
//     end       the file has been read (size 0)
//     failure   a Failure (size: sizeof(Failure))
//
// Both sides are the same build, so the layout is the machine's own. The
// application believes nothing of it: it checks every header and sample and
// takes a decoder that says anything else for one that failed.

#include <cstddef>
#include <cstdint>

namespace orvane::DecoderProtocol {

inline constexpr int fileDescriptor = 3;
inline constexpr int pipeDescriptor = 4;
// The descriptors the decoder holds: standard input, output and error, the file and the pipe.
inline constexpr int descriptorCount = 5;

inline constexpr std::uint32_t maxSamplesBytes = 64 * 1024;

inline constexpr double sampleRate = 16000.0;
// The most samples a clip of `seconds` may hold: its length at 16 kHz and
// the resampler's few samples of delay. Both sides count by it.
inline std::size_t maxSamples(double seconds)
{
    return static_cast<std::size_t>(seconds * sampleRate) + 64;
}

// Sample rates of real audio: a file claiming another is not taken as sound
// (a tiny file claiming 1 Hz would convert to gigabytes of samples).
inline constexpr int minRate = 4000;
inline constexpr int maxRate = 768000;

enum class Kind : std::uint32_t { samples = 1, end = 2, failure = 3 };

struct Header {
    Kind kind;
    std::uint32_t size;
};

// Why the file could not be read.
enum class Reason : std::int32_t {
    // FFmpeg could not open or read it as audio; `code` is FFmpeg's.
    notAudio = 1,
    // It holds no audio stream.
    noSound = 2,
    // Its audio is in a codec that cannot be decoded here.
    unsupported = 3,
    // The audio cannot be converted (no rate or channels, a rate no real
    // audio has, a change of rate or channels midway, or nothing came of it).
    format = 4,
    // Longer than the longest clip.
    tooLong = 5,
};

struct Failure {
    Reason reason;
    // FFmpeg's error code, 0 when there is none.
    std::int32_t code;
};

} // namespace orvane::DecoderProtocol
