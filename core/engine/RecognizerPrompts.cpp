/*
 * Builds and cleans prompts for speech recognizers. speechHint packs a user's terms under a
 * character limit. punctuationExample picks a sample sentence by the primary language, and
 * removingPunctuationExample strips that sample, whole or sentence by sentence, from a text.
 * whisperPrompt joins token ids under a token budget. The sample table is built once and shared.
 */
#include "core/engine/RecognizerPrompts.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane::PromptBuilder {

namespace {

bool isSentenceEnd(char c)
{
    return c == '.' || c == '?' || c == '!';
}

std::vector<std::string> sentences(std::string_view example)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= example.size(); ++i) {
        if (i == example.size() || isSentenceEnd(example[i])) {
            // Each piece leaves out its end mark. Pieces that are empty after trimming, as between
            // "?!", are dropped.
            std::string piece = TextServices::trimmedSpaces(example.substr(start, i - start));
            if (!piece.empty())
                result.push_back(std::move(piece));
            start = i + 1;
        }
    }
    return result;
}

std::string collapsingDoubleSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Each space swallows the space right after it, so two spaces become one.
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return out;
}

} // namespace

const std::map<std::string, std::string>& punctuationSamples()
{
    static const std::map<std::string, std::string> samples{
        {"ru", "Ну что, давай начнем. Я думаю, это хорошая идея, правда?"},
        {"en", "Well, let's begin. I think it's a good idea, right?"},
    };
    return samples;
}

const std::vector<std::string>& punctuationExamples()
{
    static const std::vector<std::string> examples = [] {
        std::vector<std::string> all;
        // In map order, so the English sample comes before the Russian one.
        for (const auto& [code, sample] : punctuationSamples())
            all.push_back(sample);
        return all;
    }();
    return examples;
}

std::optional<std::string> speechHint(const std::vector<std::string>& terms, int limitChars)
{
    std::string result;
    for (const std::string& term : terms) {
        std::string candidate = result.empty() ? term : result + ", " + term;
        // Stops at the first term that would pass the limit; later, shorter terms are not tried.
        // Example: alpha, beta with limit 10 gives "alpha, beta" of 11, so the result is "alpha.".
        // The final period is not counted.
        if (static_cast<long long>(TextServices::graphemeCount(candidate)) > limitChars)
            break;
        result = std::move(candidate);
    }
    if (result.empty())
        return std::nullopt;
    return result + ".";
}

std::optional<std::string> punctuationExample(const LanguageSet& languages)
{
    const std::optional<std::string> code = languages.primaryCode();
    if (!code)
        return std::nullopt;
    const auto& samples = punctuationSamples();
    auto it = samples.find(*code);
    if (it == samples.end())
        return std::nullopt;
    return it->second;
}

std::string removingPunctuationExample(const std::optional<std::string>& example, std::string_view text)
{
    if (!example)
        return std::string(text);
    // The whole sample is tried first, then each of its sentences alone. A text that holds only
    // part of the sample is cleaned too.
    std::vector<std::string> candidates{*example};
    for (std::string& sentence : sentences(*example))
        candidates.push_back(std::move(sentence));

    std::string result(text);
    for (const std::string& candidate : candidates) {
        // Every occurrence goes in one pass; another pass follows only when
        // removing made a new occurrence where the text closed up.
        while (true) {
            const auto matches = TextServices::findAllInsensitive(result, candidate);
            if (matches.empty())
                break;
            std::string kept;
            kept.reserve(result.size());
            std::size_t from = 0;
            // Removal also takes the . ? ! and , marks right after a match. With the English
            // sample, "Well, let's begin. Hello" loses "Well, let's begin." and "Hello" remains.
            for (auto [begin, end] : matches) {
                if (begin < from)
                    continue; // swallowed with the punctuation after the one before
                kept.append(result, from, begin - from);
                while (end < result.size() && (isSentenceEnd(result[end]) || result[end] == ','))
                    ++end;
                from = end;
            }
            kept.append(result, from);
            result = std::move(kept);
        }
    }
    return TextServices::trimmedSpaces(collapsingDoubleSpaces(result));
}

std::optional<std::vector<int>> whisperPrompt(
    std::span<const int> hint, std::span<const int> style, std::span<const int> tail, int maxTokens)
{
    // Style and tail are always kept whole; only the hint is cut, from its end. Example: limit
    // 224, style 30 and tail 100 leave room for 94, so 94 of a 150-token hint stay. A negative
    // room keeps no hint.
    const long long room = static_cast<long long>(maxTokens) - static_cast<long long>(style.size())
        - static_cast<long long>(tail.size());
    const auto hintCount
        = static_cast<std::size_t>(std::clamp<long long>(room, 0, static_cast<long long>(hint.size())));
    std::vector<int> result(hint.begin(), hint.begin() + static_cast<std::ptrdiff_t>(hintCount));
    result.insert(result.end(), style.begin(), style.end());
    result.insert(result.end(), tail.begin(), tail.end());
    if (result.empty())
        return std::nullopt;
    return result;
}

} // namespace orvane::PromptBuilder
