#pragma once

// Audio files on disk turned into the form a microphone take has: mono 32-bit
// float samples at 16,000 Hz. Any file whose audio FFmpeg's libraries decode
// is accepted (WAV, MP3, M4A/AAC, FLAC, Ogg, Opus, AIFF, CAF, and the sound of
// MP4, MOV, MKV, WebM and AVI videos); other rates and channel counts are mixed
// down to one channel and resampled to 16 kHz.
//
// A file is outside input, so it is decoded in a short-lived process of its
// own (orvane-audio-decoder): the loader recognises the file before opening
// it (a regular file, not one of the kernel's virtual file systems), opens it,
// and hands the process that one descriptor. The process can open nothing
// else, has a memory limit, and is ended at once by a stop request, the time
// limit or the loader's going; a crash, a runaway allocation or anything
// malformed it says costs that one file, never the application. What comes
// back is checked: every sample finite within -1...1, no more than the
// longest clip. Only the clip is held in the application's memory, in room
// set aside once.

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "app/dictation/decoder/DecoderProtocol.h"
#include "core/common/Scheduler.h"
#include "core/common/SerialQueue.h"
#include "core/diagnostics/Log.h"
#include "core/engine/AudioClip.h"

namespace orvane {

class DecoderProcess;

// The file could not be read as audio. `what()` is the user's text, naming
// the file and what is wrong with it; the log gets what happened.
class AudioFileError : public std::runtime_error, public LogDescribable {
public:
    enum class Reason {
        missing,
        unreadable,
        // Not audio, damaged, not a regular file, or a decoder that failed on it.
        notAudio,
        noSound,
        unsupported,
        // Still being read when the time limit ran out.
        tooSlow,
    };
    AudioFileError(Reason reason, const std::filesystem::path& file, std::string detail);
    Reason reason() const { return reason_; }
    std::string logDescription() const override;

private:
    Reason reason_;
    std::string detail_;
};

namespace AudioFileLoading {

inline constexpr double targetRate = 16000.0;
// Two hours: a 16 kHz mono clip of that length is about 460 MB of samples.
inline constexpr double defaultMaxSeconds = 2 * 3600.0;
// A two-hour file takes well under a minute to read and convert; a file that
// takes far longer is refused rather than left to hold the worker.
inline constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::minutes(5);
// Resident memory the decoding process may take: decoding and converting in
// pieces needs a few megabytes beyond FFmpeg's own libraries.
inline constexpr std::size_t defaultDecoderMemory = std::size_t{256} << 20;

// Sample rates of real audio; a file of another rate is a format error.
inline constexpr int minRate = DecoderProtocol::minRate;
inline constexpr int maxRate = DecoderProtocol::maxRate;

struct Limits {
    double maxSeconds = defaultMaxSeconds;
    std::chrono::milliseconds time = defaultTimeLimit;
    std::size_t decoderMemory = defaultDecoderMemory;
};

// Reads and converts the whole file, waiting on the caller's thread. Throws
// `AudioFileError` when the file cannot be opened or read as audio, its
// decoder fails, or the time limit runs out;
// `OrvaneError::badResponse("формат файла")` when its audio cannot be
// converted, converts to nothing or has a rate no real audio has (below
// 4,000 or above 768,000 Hz);
// `OrvaneError::badResponse("слишком длинный файл")` beyond `maxSeconds`;
// `OrvaneError::cancelled()` on a stop request;
// `OrvaneError::engineUnavailable` when the decoder is not installed.
AudioClip load(const std::filesystem::path& file, std::stop_token stop = {}, const Limits& limits = {});

// What `load` does once the decoder has started: takes the clip from it,
// checks every message and sample, and ends it. A decoder that crashes,
// passes its memory limit, ends without an answer or says anything
// malformed is an `AudioFileError` (not audio) and is logged.
AudioClip receive(DecoderProcess& decoder, const std::filesystem::path& file, std::stop_token stop,
    const Limits& limits, std::chrono::steady_clock::time_point deadline);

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

    explicit AudioFileLoader(Scheduler& main, AudioFileLoading::Limits limits = {});
    ~AudioFileLoader();
    AudioFileLoader(const AudioFileLoader&) = delete;
    AudioFileLoader& operator=(const AudioFileLoader&) = delete;

    // Queues the file; `done` runs later on the main scheduler.
    void load(std::filesystem::path file, Done done);

private:
    Scheduler& main_;
    AudioFileLoading::Limits limits_;
    std::stop_source stop_;
    std::shared_ptr<bool> alive_;
    std::unique_ptr<SerialQueue> worker_;
};

} // namespace orvane
