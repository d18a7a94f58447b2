#pragma once

// Audio files on disk turned into the form a microphone take has: mono 32-bit
// float samples at 16,000 Hz. Any file whose audio FFmpeg's libraries decode
// is accepted (WAV, MP3, M4A/AAC, FLAC, Ogg, Opus, AIFF, CAF, and the sound of
// MP4, MOV, MKV, WebM and AVI videos); other rates and channel counts are mixed
// down to one channel and resampled with libsoxr in bounded pieces, so that
// only the converted clip is held in memory. A file whose container gives a
// length beyond the limit is refused before it is read; one that turns out
// longer is refused as soon as the limit is reached. A file is outside input:
// it reads only itself (see AudioTrackDecoder.h), and a load ends at once on a
// stop request or when it has taken longer than its time limit.

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "core/common/Scheduler.h"
#include "core/common/SerialQueue.h"
#include "core/diagnostics/Log.h"
#include "core/engine/AudioClip.h"

namespace orvane {

// The audio-file reader could not open or read the file (missing, unreadable,
// not audio, no sound in it). `what()` is the user's text, naming the file and
// what is wrong with it; the log gets the decoder's code and its own text.
class AudioFileError : public std::runtime_error, public LogDescribable {
public:
    AudioFileError(int code, const std::filesystem::path& file);
    int code() const { return code_; }
    std::string logDescription() const override;

private:
    int code_;
};

namespace AudioFileLoading {

inline constexpr double targetRate = 16000.0;
// Two hours: a 16 kHz mono clip of that length is about 460 MB of samples.
inline constexpr double defaultMaxSeconds = 2 * 3600.0;
// A two-hour file takes well under a minute to read and convert; a file that
// takes far longer is refused rather than left to hold the worker.
inline constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::minutes(5);
// Sample rates of real audio: below or above these a file is not taken as
// sound (a tiny file claiming 1 Hz would convert to gigabytes of samples).
inline constexpr int minRate = 4000;
inline constexpr int maxRate = 768000;

// Reads and converts the whole file on the caller's thread. Throws
// `AudioFileError` when the file cannot be opened or read as audio,
// `OrvaneError::badResponse("формат файла")` when its audio cannot be
// converted, converts to nothing or has a rate no real audio has,
// `OrvaneError::badResponse("слишком длинный файл")` beyond `maxSeconds`,
// `OrvaneError::cancelled()` on a stop request and `OrvaneError::timeout()`
// once `timeLimit` has passed. The clip's samples are finite and within
// -1...1 (AudioDSP::clampToUnit on what the file holds and on what the
// resampler gives).
AudioClip load(const std::filesystem::path& file, std::stop_token stop = {}, double maxSeconds = defaultMaxSeconds,
    std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace AudioFileLoading

// Loads files on a worker of its own and hands each result to the main
// thread, so that a long or huge file never holds up the UI. Destroying the
// loader stops a running load and drops results not yet delivered.
class AudioFileLoader {
public:
    struct Result {
        std::optional<AudioClip> clip;
        std::exception_ptr error; // set when `clip` is absent
    };
    using Done = std::function<void(Result)>;

    explicit AudioFileLoader(Scheduler& main, double maxSeconds = AudioFileLoading::defaultMaxSeconds);
    ~AudioFileLoader();
    AudioFileLoader(const AudioFileLoader&) = delete;
    AudioFileLoader& operator=(const AudioFileLoader&) = delete;

    // Queues the file; `done` runs later on the main scheduler.
    void load(std::filesystem::path file, Done done);

private:
    Scheduler& main_;
    double maxSeconds_;
    std::stop_source stop_;
    std::shared_ptr<bool> alive_;
    std::unique_ptr<SerialQueue> worker_;
};

} // namespace orvane
