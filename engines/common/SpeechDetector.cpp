/*
 * Default listening keeps every heard sample and segments the whole recording again on each call.
 */
#include "engines/common/SpeechDetector.h"

#include <utility>

namespace orvane {

std::vector<SpeechDetector::Segment> SpeechDetector::listen(std::span<const float> samples)
{
    heard_.insert(heard_.end(), samples.begin(), samples.end());
    return segment(heard_);
}

std::vector<SpeechDetector::Segment> SpeechDetector::close()
{
    // heard_ is emptied before segmenting, so even a throwing close leaves the next listen on a
    // fresh recording.
    const std::vector<float> recording = std::exchange(heard_, {});
    return segment(recording);
}

} // namespace orvane
