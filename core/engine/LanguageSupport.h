#pragma once

#include <string>
#include <vector>

#include "core/engine/LanguageSet.h"

namespace orvane {

// What one speech engine accepts of languages.
struct LanguageSupport {
    // What a choice of several languages becomes on an engine that takes one.
    enum class SeveralBecomes { first, automatic };

    std::vector<std::string> codes; // accepted codes; the first is the fallback of `preferred`
    bool detects = false;           // can detect the spoken language itself
    bool several = false;           // accepts several languages in one request
    SeveralBecomes severalBecomes = SeveralBecomes::first;

    // The user's set fitted to this engine; the user's order decides.
    LanguageSet normalized(const LanguageSet& set) const;
    // The one language to name when none is usable: the current locale's
    // language if accepted, else the first accepted code, else "en".
    std::string preferred() const;

    friend bool operator==(const LanguageSupport&, const LanguageSupport&) = default;
};

} // namespace orvane
