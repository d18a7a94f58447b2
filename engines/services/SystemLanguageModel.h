#pragma once

#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvane {

// The operating system's on-device language model, as the on-device provider
// uses it. Linux has none: the application builds no such model, so the
// provider is absent and its readiness says so. The interface keeps the
// provider's rules testable and ready for a system that offers one.
class SystemLanguageModel {
public:
    enum class Availability {
        available,
        deviceNotEligible,
        intelligenceNotEnabled,
        modelNotReady,
        otherwise, // unavailable for another reason
    };

    // A failure of the model's generation; `contextWindowExceeded` when the
    // request is longer than the model's context window.
    struct GenerationError : std::runtime_error {
        GenerationError(bool contextWindowExceeded, const std::string& description)
            : std::runtime_error(description)
            , contextWindowExceeded(contextWindowExceeded)
        {
        }
        bool contextWindowExceeded;
    };

    virtual ~SystemLanguageModel() = default;

    virtual Availability availability() const = 0;
    // Whether the model supports a locale such as "ru_RU".
    virtual bool supportsLocale(std::string_view locale) const = 0;
    // One answer in a fresh session with no tools and `instructions` as its
    // instructions. Throws GenerationError, or other errors of the model.
    virtual std::string respond(const std::string& instructions, const std::string& prompt, double temperature,
        int maxResponseTokens, std::stop_token stop) const = 0;
};

} // namespace orvane
