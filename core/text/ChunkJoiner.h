#pragma once

// Joins the transcripts of consecutive pieces of one recording and repairs
// the seams: a sentence end guessed at a cut becomes a comma before a
// continuation word, a capital the model put at the start of a piece is
// lowered for ordinary words, and ellipses trailing at a cut are removed.
// Words are never reordered or dropped.

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::ChunkJoiner {

// Lower-case words; a piece that starts with one continues the sentence.
const std::unordered_set<std::string>& continuationWords();
// The continuation words and other short function words.
const std::unordered_set<std::string>& functionWords();

// The trimmed, non-empty pieces glued in order.
std::string join(const std::vector<std::string>& pieces, const std::set<std::string>& commonWords);

// The capitalised Cyrillic first words of every piece but the first,
// lower-cased, in piece order with duplicates kept: the words the caller may
// check and pass back to join as commonWords.
std::vector<std::string> joinCandidates(const std::vector<std::string>& pieces);

// Joins the text so far and the next piece, both trimmed.
std::string glue(std::string_view joined, std::string_view next, const std::set<std::string>& commonWords);

} // namespace orvane::ChunkJoiner
