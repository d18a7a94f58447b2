#pragma once

// The sound of an audio file, decoded with FFmpeg's libraries into blocks of
// interleaved float frames at the file's own rate and channels. Used only
// inside the decoder process (see DecoderProtocol.h).
//
// The file is outside input. It is read through the one descriptor given,
// only by the demuxers of the formats the application offers, and no
// container may make the reader open anything else (playlists,
// concatenation scripts, references to other files are refused as "not
// audio"). Only the chosen audio stream is probed and decoded: every other
// stream (a cover picture, a video track, an attachment) is dropped before
// probing, and only audio decoders may be opened. A frame in another sample
// form than the one before gets a converter of its own; a change of rate or
// channel count midway is refused. Frames are converted a piece at a time,
// and a huge PCM packet is decoded a piece at a time, so that no block is
// ever much larger than a piece.

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/dictation/decoder/DecoderProtocol.h"

namespace orvane {

// Why the file could not be decoded.
class DecodeFailure : public std::exception {
public:
    explicit DecodeFailure(DecoderProtocol::Reason reason, int code = 0)
        : failure_{reason, code}
    {
    }
    const DecoderProtocol::Failure& failure() const { return failure_; }
    const char* what() const noexcept override { return "the file cannot be decoded"; }

private:
    DecoderProtocol::Failure failure_;
};

class AudioTrack {
public:
    // Frames handed out at most at once.
    static constexpr int pieceFrames = 4096;

    // Opens the best audio stream of the file read through `fd` (a regular
    // file, not taken over); `name` hints at the format by its extension.
    // Throws DecodeFailure.
    AudioTrack(int fd, const std::string& name);
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    int rate() const;
    int channels() const;
    // Seconds, when the container tells.
    std::optional<double> duration() const;

    // The next frames, interleaved, at most pieceFrames of them; empty once
    // the file has ended. Valid, and the caller's to change, until the next
    // call. Throws DecodeFailure.
    std::span<float> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace orvane
