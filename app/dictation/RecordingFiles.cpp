/*
 * Decides whether a clip holds speech by counting voiced 20 ms frames, derives a clip's WAV path
 * from its id, and writes or deletes that file. write encodes the whole clip into a sibling file
 * with the suffix ".writing" and renames it over the target, so the target is only ever replaced
 * by a complete file.
 */
#include "app/dictation/RecordingFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <system_error>

#include "core/engine/AudioDSP.h"
#include "core/engine/WAVEncoder.h"

namespace orvane::RecordingFiles {

namespace {

constexpr double frameSeconds = 0.02;
constexpr double voicedSecondsNeeded = 0.1;

} // namespace

bool hasSpeech(const AudioClip& clip)
{
    if (!(clip.sampleRate > 0) || clip.samples.empty())
        return false;
    // At 48000 Hz a frame is 960 samples. Below 50 Hz the product is under 1 and truncates to 0.
    const auto frame = static_cast<std::size_t>(clip.sampleRate * frameSeconds);
    if (frame == 0)
        return false;
    // 0.1 / 0.02 + 0.5 = 5.5, which truncates to 5 frames; the 0.5 rounds instead of letting
    // 4.999… become 4.
    const auto needed = static_cast<std::size_t>(voicedSecondsNeeded / frameSeconds + 0.5);
    const std::span<const float> samples(clip.samples);
    std::size_t voiced = 0;
    for (std::size_t start = 0; start < samples.size(); start += frame) {
        const std::size_t length = std::min(frame, samples.size() - start);
        // A last partial frame counts only when it is at least half a frame.
        if (length * 2 < frame)
            break;
        // The count rises only on loud frames, and the function returns at the fifth one; the
        // frames need not be adjacent.
        if (AudioDSP::rms(samples.subspan(start, length)) > AudioDSP::silenceRMS && ++voiced >= needed)
            return true;
    }
    return false;
}

std::filesystem::path fileFor(const std::filesystem::path& folder, const Uuid& audioID)
{
    return folder / (audioID.string() + ".wav");
}

std::optional<std::string> write(const AudioClip& clip, const std::filesystem::path& file)
{
    const auto bytes = WAVEncoder::encode(clip);
    std::filesystem::path temporary = file;
    temporary += ".writing";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // errno is read right after the failed open, before any other call can change it.
        if (!out)
            return "не удалось открыть файл для записи (" + std::string(std::strerror(errno)) + ")";
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // flush pushes out buffered bytes, so the check also covers write errors on the tail; the
        // partial temporary file is then removed.
        if (!out) {
            const std::string reason = "запись прервалась (" + std::string(std::strerror(errno)) + ")";
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return reason;
        }
    }
    std::error_code error;
    // On failure the temporary file is deleted and the target stays as it was.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "не удалось заменить файл (" + error.message() + ")";
    }
    return std::nullopt;
}

void remove(const std::filesystem::path& file)
{
    std::error_code ignored;
    // Errors, including a missing file, are discarded.
    std::filesystem::remove(file, ignored);
}

} // namespace orvane::RecordingFiles
