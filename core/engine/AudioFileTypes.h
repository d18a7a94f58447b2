#pragma once

#include <string>
#include <vector>

// The kinds of file the application transcribes: audio files, and videos for
// their sound. The file dialog offers them, a file opened with the application
// is taken by them, and the desktop entry declares their media types.
namespace orvane::AudioFileTypes {

// File name extensions, lower case, without the dot.
const std::vector<std::string>& extensions();

} // namespace orvane::AudioFileTypes
