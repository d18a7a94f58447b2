#pragma once

#include <string>

namespace orvane {

// Whether a language-model provider can be used, with a short text for the user.
struct LLMReadiness {
    bool ok = false;
    std::string text;

    friend bool operator==(const LLMReadiness&, const LLMReadiness&) = default;
};

} // namespace orvane
