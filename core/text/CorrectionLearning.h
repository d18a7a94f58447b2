#pragma once

// Finds the corrections a user made to freshly inserted text by comparing it
// with what the field holds now: a word replaced by a similar one (or two
// words by one) is a spelling worth learning; a text rewritten wholesale is
// not. Positions are counted in UTF-16 code units, as the accessibility side
// counts them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text/LearnedWord.h"

namespace orvane::CorrectionLearning {

// A half-open range of UTF-16 code units.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;

    friend bool operator==(const Range&, const Range&) = default;
};

// One word of a text.
struct Word {
    std::string text;
    // First word of the text, or a sentence mark lies between the previous word and this one.
    bool startsSentence = false;
    Range range;

    friend bool operator==(const Word&, const Word&) = default;
};

struct Located {
    LearnedWord word;
    // Where the written word stands in the edited text.
    Range range;

    friend bool operator==(const Located&, const Located&) = default;
};

// Lower-case Cyrillic letters and their Latin transliteration.
const std::unordered_map<std::string, std::string>& cyrillicToLatin();

// Where the last occurrence of inserted starts in before.
std::optional<std::int64_t> insertionOffset(std::string_view before, std::string_view inserted);

// What the inserted span of before has become in now; nothing when the text
// around it changed or inserted is not in before.
std::optional<std::string> editedInsertion(std::string_view before, std::string_view inserted, std::string_view now);

// The corrections from inserted to edited that are worth learning, with the
// written word's position in edited. known holds lower-case forms the
// dictionary already has; they are not learned again.
std::vector<Located> located(
    std::string_view inserted, std::string_view edited, const std::unordered_set<std::string>& known);
std::vector<LearnedWord> corrections(
    std::string_view inserted, std::string_view edited, const std::unordered_set<std::string>& known);

namespace detail {
// The words of a text: runs of letters, numbers, "-", "'" and "’".
std::vector<Word> words(std::string_view text);
// Character edit distance.
std::size_t distance(std::string_view a, std::string_view b);
} // namespace detail

} // namespace orvane::CorrectionLearning
