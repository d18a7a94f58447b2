#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/Transcript.h"

namespace orvane {
class SpellChecker;
}

namespace orvane::ChunkAssembly {

// Joins the texts of consecutive chunks of one recording into one transcript.
// At every seam where a later chunk starts with a capitalised Cyrillic word,
// the capital is lowered inside a sentence only for an ordinary word: one that
// is not a dictionary term (options.terms, any letter case) and that the
// Russian dictionary accepts in lower case. The joined text is then
// sentence-cased and stamped with the engine id, language, note and the
// seconds since `started`. With no spell checker, or none with Russian, no
// word is lowered by this route. Never fails; at most one spell check per seam.
Transcript transcript(const std::vector<std::string>& chunks, const std::string& engineID,
    const TranscriptionOptions& options, const std::optional<std::string>& language,
    std::chrono::steady_clock::time_point started, const std::optional<std::string>& note, SpellChecker* spelling);

} // namespace orvane::ChunkAssembly
