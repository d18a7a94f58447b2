#pragma once

// One correction the user made to dictated text: what was inserted and the
// single word written in its place.

#include <cstddef>
#include <functional>
#include <string>

namespace orvane {

struct LearnedWord {
    // What was inserted: one word, or two words joined by one space.
    std::string heard;
    // The single word the user wrote in its place.
    std::string written;
    // Learning also adds a replacement that turns `heard` into `written`.
    bool addsReplacement = false;

    friend bool operator==(const LearnedWord&, const LearnedWord&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::LearnedWord> {
    std::size_t operator()(const orvane::LearnedWord& word) const noexcept
    {
        std::size_t h = std::hash<std::string>{}(word.heard);
        h = h * 31 + std::hash<std::string>{}(word.written);
        return h * 31 + static_cast<std::size_t>(word.addsReplacement);
    }
};
