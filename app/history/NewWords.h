#pragma once

// The words an edit adds to a stored text, offered as additions to the user
// dictionary while the user corrects a record.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::history::NewWords {

// How many suggestions the editor shows.
inline constexpr std::size_t shown = 6;

// Runs of letters, numbers (any script), "-" and "." with the leading and
// trailing "." and "-" stripped; a run of only those becomes an empty word.
std::vector<std::string> words(std::string_view text);

// The words of `edited` of at least three characters whose lower-cased form
// is not a word of `original`, once each (compared lower-cased), as first
// written, in order of first appearance.
std::vector<std::string> of(std::string_view original, std::string_view edited);

} // namespace orvane::history::NewWords
