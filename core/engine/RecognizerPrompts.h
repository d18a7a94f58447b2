#pragma once

// The prompts sent to a recogniser: the dictionary hint, the punctuated sample
// per language (and its removal when a recogniser echoes it) and the token
// prompt of the on-device Whisper engine. Pure functions; safe from any thread.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/LanguageSet.h"

namespace orvane::PromptBuilder {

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
std::optional<std::vector<int>> whisperPrompt(
    std::span<const int> hint, std::span<const int> style, std::span<const int> tail, int maxTokens);

} // namespace orvane::PromptBuilder
