#pragma once

// Recognises text that a speech model produced without anybody saying it:
// subtitle credits and channel phrases on silence, the same sentence or word
// over and over, more words than the recording can hold, and echoes of the
// prompt (the dictionary hint, the punctuation sample, the dictionary terms).
// Pure functions; safe from any thread.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/CaseNames.h"

namespace orvane::HallucinationFilter {

enum class Reason {
    empty,            // the transcript is blank
    knownPhrase,      // every sentence is a credit or channel phrase, or has no letters or digits
    unrealisticSpeed, // more words than the recording can hold
    hintEcho,         // the transcript repeats the speech hint
    dictionaryEcho,   // the transcript is made only of words of the dictionary terms
    promptEcho,       // the transcript repeats a punctuation sample sentence
};

} // namespace orvane::HallucinationFilter

template <>
struct orvane::CaseNames<orvane::HallucinationFilter::Reason> {
    using R = orvane::HallucinationFilter::Reason;
    static constexpr std::array<std::pair<R, std::string_view>, 6> table{{
        {R::empty, "empty"},
        {R::knownPhrase, "knownPhrase"},
        {R::unrealisticSpeed, "unrealisticSpeed"},
        {R::hintEcho, "hintEcho"},
        {R::dictionaryEcho, "dictionaryEcho"},
        {R::promptEcho, "promptEcho"},
    }};
};

namespace orvane::HallucinationFilter {

// The case name, for log lines ("knownPhrase", …).
std::string_view name(Reason reason);

struct Verdict {
    std::string text;             // the text to use; empty when rejected
    std::optional<Reason> reason; // absent when the transcript is accepted

    static Verdict ok(std::string text) { return Verdict{std::move(text), std::nullopt}; }
    static Verdict rejected(Reason reason) { return Verdict{{}, reason}; }
    bool isOk() const { return !reason; }

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Words per second that speech does not exceed, and the word count below
// which the speed is never judged.
inline constexpr double maxWordsPerSecond = 6.5;
inline constexpr int minWordsJudged = 10;

// Credit and channel phrases, in normal form, in the order they are compared.
const std::vector<std::string>& knownPhrases();

// Accepts the transcript, possibly without repetitions and (on an engine that
// invents text on silence) trailing credit phrases, or rejects it.
// `duration` is the recording's length in seconds; 0 or less skips the speed test.
Verdict check(std::string_view transcript, double duration, const std::vector<std::string>& terms,
    const std::optional<std::string>& hint, bool hallucinatesOnSilence);

// Lower case, "ё" as "е", everything but letters, marks and decimal digits as
// a space, single spaces, no spaces at the ends.
std::string normalize(std::string_view text);
// Sentences, each closed by ".", "!", "?" or "…" (kept), trimmed of spaces and
// tabs; an unclosed rest is the last sentence.
std::vector<std::string> splitSentences(std::string_view text);
// A sentence without letters or digits, or one that is, or begins with, a
// known phrase followed by less than 40 more characters.
bool isKnownPhrase(std::string_view sentence);
// With 3 sentences or more, drops each sentence that repeats the one kept
// before it; the kept ones are joined with single spaces.
std::string collapseRepeatedSentences(std::string_view text);
// Replaces each run of 4 or more equal words by its last word.
std::string collapseWordRuns(std::string_view text);

} // namespace orvane::HallucinationFilter
