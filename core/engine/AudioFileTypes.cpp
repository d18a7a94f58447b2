/*
 * A fixed list of 23 extensions, built on the first call; every later call returns the same object
 * by reference.
 */
#include "core/engine/AudioFileTypes.h"

namespace orvane::AudioFileTypes {

const std::vector<std::string>& extensions()
{
    static const std::vector<std::string> list{"wav", "wave", "mp3", "m4a", "aac", "flac", "ogg", "oga", "opus", "aif",
        "aiff", "aifc", "caf", "au", "snd", "w64", "rf64", "mp4", "m4v", "mov", "mkv", "webm", "avi"};
    return list;
}

} // namespace orvane::AudioFileTypes
