#pragma once

// The previous-chunk context of live chunked decoding: chunks of at most 15 s,
// each sent with the end of the previous chunk's text when that text is
// punctuated enough to teach the recogniser its style.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::ChunkContext {

inline constexpr double maxChunkSeconds = 15;
// Characters (user-perceived) of context taken from the previous text.
inline constexpr std::size_t tailCharacters = 120;

// At least one of , . ? ! ; : … per 15 words; false without words.
bool isPunctuated(std::string_view text);

// The trimmed text's last 120 characters, starting after their first space
// so that the tail starts at a word; nothing when the text is not punctuated.
std::optional<std::string> tail(std::string_view text);

} // namespace orvane::ChunkContext
