#pragma once

// The small values that live transcription exchanges between the speech
// engines, the preview composer and the dictation controller.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One timed piece of a live result, on the clock of the session that made it.
struct TimedText {
    double start = 0;
    double end = 0;
    std::string text;

    friend bool operator==(const TimedText&, const TimedText&) = default;
};

// A streaming recognizer's current result: the part it will not change any
// more, the tentative rest, and the same result as timed pieces.
struct PartialTranscript {
    std::string settled;
    std::string volatileText;
    std::vector<TimedText> pieces;

    // settled and volatileText, leaving out whichever is empty, joined by one space.
    std::string text() const;

    friend bool operator==(const PartialTranscript&, const PartialTranscript&) = default;
};

// How far a decode-while-recording session has got: the accurate text decoded
// so far and how many seconds of the recording, from its start, it covers.
struct LiveProgress {
    std::string text;
    double coveredSeconds = 0;

    friend bool operator==(const LiveProgress&, const LiveProgress&) = default;
};

// The texts that are not empty, in order, joined by one space.
std::string joinNonEmpty(const std::vector<std::string_view>& texts);

} // namespace orvane
