#pragma once

// Every prompt sent to a recogniser or a language model: the dictionary hint,
// the punctuated sample per language (and its removal when a recogniser echoes
// it), the token prompt of the on-device Whisper engine, and the system prompt
// and user message of a rewrite. Pure functions; safe from any thread.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LanguageSet.h"
#include "settings/Mode.h"

namespace orvane::PromptBuilder {

inline constexpr std::string_view openTag = "<transcript>";
inline constexpr std::string_view closeTag = "</transcript>";
// Character budget of a dictionary hint, and of one that travels with the end
// of the previous text.
inline constexpr int hintChars = 400;
inline constexpr int hintCharsWithContext = 200;
// Token budget of the on-device Whisper prompt.
inline constexpr int whisperPromptTokens = 223;

// The punctuated sample sentence per language code ("ru", "en").
const std::map<std::string, std::string>& punctuationSamples();
// Every sample, for echo detection.
const std::vector<std::string>& punctuationExamples();

// The terms joined by ", " as far as they fit in `limitChars` characters
// (user-perceived), followed by "."; nothing when not even the first fits.
std::optional<std::string> speechHint(const std::vector<std::string>& terms, int limitChars);

// The sample of the set's first language; nothing for the automatic set or a
// language without a sample.
std::optional<std::string> punctuationExample(const LanguageSet& languages);

// Removes every occurrence of the sample, and of each of its sentences, from a
// recogniser's output (ignoring case and diacritics, with the punctuation that
// follows), then collapses double spaces and trims spaces and tabs.
std::string removingPunctuationExample(const std::optional<std::string>& example, std::string_view text);

// The hint's first tokens that fit in `maxTokens` beside the whole style and
// tail, then style, then tail; nothing when all three are empty.
std::optional<std::vector<int>> whisperPrompt(std::span<const int> hint, std::span<const int> style,
    std::span<const int> tail, int maxTokens);

// The system prompt of a rewrite: the fixed preamble, the mode's instruction
// (that of the clean mode when blank), its examples, the user's term spellings
// and the target application.
std::string systemPrompt(const Mode& mode, const std::vector<std::string>& terms,
    const std::optional<std::string>& appName);

// The transcript between the two tags, each on its own line.
std::string userMessage(std::string_view transcript);

} // namespace orvane::PromptBuilder
