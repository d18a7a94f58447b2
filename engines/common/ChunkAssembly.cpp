/*
 * Assembles one transcript from chunk texts. First it asks ChunkJoiner for the seam words that
 * could be lowered. It keeps those that are not dictionary terms and that a Russian spell checker
 * accepts. It joins the chunks with that set, then sentence-cases the result and fills in the
 * transcript's fields.
 */
#include "engines/common/ChunkAssembly.h"

#include "core/common/TextServices.h"
#include "core/text/ChunkJoiner.h"
#include "core/text/SentenceCase.h"
#include "platform/SpellChecker.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace orvane::ChunkAssembly {

namespace {

std::set<std::string> acceptedCommonWords(
    const std::vector<std::string>& candidates, const TranscriptionOptions& options, SpellChecker* spelling)
{
    std::set<std::string> common;
    if (candidates.empty()) {
        return common;
    }
    // Terms are lowercased, and each candidate is compared against them exactly as given.
    std::unordered_set<std::string> terms;
    for (const auto& term : options.terms) {
        terms.insert(TextServices::lowercased(term));
    }
    for (const auto& candidate : candidates) {
        if (!terms.empty() && terms.contains(candidate)) {
            continue; // a dictionary term keeps its capital
        }
        if (!spelling) {
            continue;
        }
        // The language list is asked again for every candidate; a checker without "ru" accepts
        // none.
        const auto languages = spelling->availableLanguages();
        if (std::find(languages.begin(), languages.end(), "ru") == languages.end()) {
            continue;
        }
        if (spelling->isSpelledCorrectly(candidate, "ru")) {
            common.insert(candidate);
        }
    }
    return common;
}

} // namespace

Transcript transcript(const std::vector<std::string>& chunks, const std::string& engineID,
    const TranscriptionOptions& options, const std::optional<std::string>& language,
    std::chrono::steady_clock::time_point started, const std::optional<std::string>& note, SpellChecker* spelling)
{
    const auto candidates = ChunkJoiner::joinCandidates(chunks);
    const auto common = acceptedCommonWords(candidates, options, spelling);
    const std::string joined = ChunkJoiner::join(chunks, common);

    Transcript result;
    result.text = SentenceCase::capitalizeSentenceStarts(joined);
    result.engineID = engineID;
    result.detectedLanguage = language;
    result.note = note;
    // Seconds from `started` until now, so the join and the spell checks are included.
    result.processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace orvane::ChunkAssembly
