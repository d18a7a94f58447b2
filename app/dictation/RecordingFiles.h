#pragma once

// What the processing road does with a recording's audio: whether it holds
// speech at all, and its WAV file in the recordings folder (written whole,
// replacing the backup the recorder kept while recording, or removed).

#include <filesystem>
#include <optional>
#include <string>

#include "core/common/Uuid.h"
#include "core/engine/AudioClip.h"

namespace orvane::RecordingFiles {

// Frames of 20 ms whose level is above the silence level (AudioDSP's 0.01
// RMS) count as voiced; a clip holds speech when at least 100 ms of it is
// voiced, wherever that is. A short word in a long quiet take is speech; a
// click or a hiss is not.
bool hasSpeech(const AudioClip& clip);

// The file of an audio id in the folder: the id's text followed by ".wav".
std::filesystem::path fileFor(const std::filesystem::path& folder, const Uuid& audioID);

// Writes the whole clip as a 16-bit WAV file, through a temporary file that
// replaces `file` only once complete. Gives the reason when it failed (the
// file as it was stays), none on success.
std::optional<std::string> write(const AudioClip& clip, const std::filesystem::path& file);

// Removes the file; a file that is missing or cannot be removed is left alone.
void remove(const std::filesystem::path& file);

} // namespace orvane::RecordingFiles
