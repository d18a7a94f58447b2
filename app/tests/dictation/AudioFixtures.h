#pragma once

// Audio files for the loader's tests: WAV files written with libsndfile, files
// of every offered kind made by the ffmpeg program, and what to expect of a
// loaded clip.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/engine/AudioClip.h"

namespace orvane::audiotest {

// Writes interleaved float frames as a 16-bit PCM WAV file.
inline void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<float>& interleaved)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

inline std::vector<float> sine(int rate, int channels, double seconds, double hz)
{
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

inline OrvaneError::Case caseOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const OrvaneError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no OrvaneError thrown";
    return OrvaneError::Case::cancelled;
}

// Runs the ffmpeg program quietly with these arguments; whether it made the file.
inline bool ffmpeg(const std::string& arguments, const std::filesystem::path& out)
{
    const std::string command
        = std::string(ORVANE_FFMPEG) + " -nostdin -loglevel error -y " + arguments + " '" + out.string() + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::file_size(out) > 0;
}

// How the ffmpeg program makes a file of each offered kind: `seconds` of a
// 440 Hz tone at 48 kHz in stereo, as each format and codec stores it (the
// videos with a picture beside it).
struct FormatCase {
    std::string file;
    std::string arguments;
};

inline std::vector<FormatCase> offeredFormats(double seconds)
{
    const std::string duration = std::to_string(seconds);
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + duration + " -ac 2";
    const std::string picture = "-f lavfi -i color=c=blue:size=64x48:rate=10:duration=" + duration;
    return {
        {"a.wav", tone + " -c:a pcm_s24le"},
        {"a.wave", tone + " -f wav -c:a pcm_s16le"},
        {"a.mp3", tone + " -c:a libmp3lame"},
        {"a.m4a", tone + " -c:a aac"},
        {"a.aac", tone + " -c:a aac"},
        {"a.flac", tone + " -c:a flac"},
        {"a.ogg", tone + " -c:a libvorbis"},
        {"a.oga", tone + " -c:a flac"},
        {"a.opus", tone + " -c:a libopus"},
        {"a.aif", tone + " -f aiff"},
        {"a.aiff", tone},
        {"a.aifc", tone + " -f aiff -c:a pcm_s16be"},
        {"a.caf", tone + " -c:a alac"},
        {"a.au", tone},
        {"a.snd", tone + " -f au"},
        {"a.w64", tone},
        {"a.rf64", tone + " -f wav -rf64 always"},
        {"a.mp4", picture + " " + tone + " -c:v mpeg4 -c:a aac -shortest"},
        {"a.m4v", picture + " " + tone + " -f mp4 -c:v mpeg4 -c:a aac -shortest"},
        {"a.mov", picture + " " + tone + " -c:v mpeg4 -c:a pcm_s16le -shortest"},
        {"a.mkv", picture + " " + tone + " -c:v mpeg4 -c:a libopus -shortest"},
        {"a.webm", picture + " " + tone + " -c:v libvpx -c:a libvorbis -shortest"},
        {"a.avi", picture + " " + tone + " -c:v mpeg4 -c:a libmp3lame -shortest"},
    };
}

// Every sample of a loaded clip is finite and within -1...1.
inline void expectFullScale(const AudioClip& clip, const std::string& what)
{
    ASSERT_FALSE(clip.samples.empty()) << what;
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        ASSERT_TRUE(std::isfinite(clip.samples[i]) && std::fabs(clip.samples[i]) <= 1.0f)
            << what << " sample " << i << ": " << clip.samples[i];
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace orvane::audiotest
