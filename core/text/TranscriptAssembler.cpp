/*
 * Keeps the recognizer's timed parts sorted by start. Each add() drops every part that starts at
 * or after the new one or overlaps it beyond the tolerance, then inserts the trimmed text. split()
 * divides the parts at the last final one, and text() joins both halves.
 */
#include "core/text/TranscriptAssembler.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane {

namespace {

// Overlaps within this much of each other count as touching.
constexpr double overlapTolerance = 0.01;

} // namespace

void TranscriptAssembler::add(double start, double end, std::string_view text, bool isFinal)
{
    std::erase_if(parts_, [&](const Part& p) {
        // For example, a kept part [1.0, 2.0] survives a new part starting at 1.995, since 1.995
        // is not below 1.99, but is dropped by one starting at 1.98.
        return p.start >= start || (p.start < end - overlapTolerance && start < p.end - overlapTolerance);
    });
    parts_.push_back(Part{start, end, TextServices::trimmedSpaces(text), isFinal});
    std::stable_sort(parts_.begin(), parts_.end(), [](const Part& a, const Part& b) { return a.start < b.start; });
}

TranscriptAssembler::Split TranscriptAssembler::split() const
{
    std::size_t boundary = 0;
    // The boundary ends up one past the last final part, or 0 when none is final.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].isFinal)
            boundary = i + 1;
    }
    std::vector<std::string_view> finals;
    std::vector<std::string_view> tentative;
    for (std::size_t i = 0; i < parts_.size(); ++i)
        (i < boundary ? finals : tentative).push_back(parts_[i].text);
    return Split{joinNonEmpty(finals), joinNonEmpty(tentative)};
}

std::vector<TimedText> TranscriptAssembler::pieces() const
{
    std::vector<TimedText> result;
    result.reserve(parts_.size());
    for (const Part& p : parts_)
        result.push_back(TimedText{p.start, p.end, p.text});
    return result;
}

std::string TranscriptAssembler::text() const
{
    Split s = split();
    return joinNonEmpty({s.finalText, s.volatileText});
}

} // namespace orvane
