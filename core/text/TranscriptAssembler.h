#pragma once

// Collects the timed results of a streaming recognizer. A newer result
// replaces everything from its start onward and any earlier piece it overlaps
// by more than 10 ms; the pieces stay sorted by start.

#include <string>
#include <string_view>
#include <vector>

#include "core/text/LiveResults.h"

namespace orvane {

class TranscriptAssembler {
public:
    struct Part {
        double start = 0;
        double end = 0;
        std::string text; // trimmed of spaces and tabs
        bool isFinal = false;

        friend bool operator==(const Part&, const Part&) = default;
    };

    struct Split {
        std::string finalText;
        std::string volatileText;

        friend bool operator==(const Split&, const Split&) = default;
    };

    TranscriptAssembler() = default;

    void add(double start, double end, std::string_view text, bool isFinal);

    // Everything up to the last final part is final text (tentative parts
    // before it included); the rest is volatile.
    Split split() const;
    std::vector<TimedText> pieces() const;
    // The final and the volatile text, leaving out whichever is empty, joined by one space.
    std::string text() const;

    const std::vector<Part>& parts() const { return parts_; }

    friend bool operator==(const TranscriptAssembler&, const TranscriptAssembler&) = default;

private:
    std::vector<Part> parts_;
};

} // namespace orvane
