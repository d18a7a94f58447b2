/*
 * Adapts the system's on-device language model to the LLMProvider interface. complete() checks
 * availability before each request and maps generation failures to OrvaneError. availabilityText()
 * turns the model's availability into a readiness flag and a text for the user.
 */
#include "engines/services/AppleFoundationLLM.h"

#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"

namespace orvane {

AppleFoundationLLM::AppleFoundationLLM(std::shared_ptr<const SystemLanguageModel> model)
    : model_(std::move(model))
{
}

std::string AppleFoundationLLM::id() const
{
    return std::string(LLMProviderID::appleFoundation);
}

LLMReadiness AppleFoundationLLM::availabilityText(const SystemLanguageModel& model)
{
    using A = SystemLanguageModel::Availability;
    // Only the available case is ready, and its text depends on whether the ru_RU locale is
    // supported. The otherwise case, and any value outside the listed ones, falls through to the
    // generic unavailable text.
    switch (model.availability()) {
    case A::available:
        if (model.supportsLocale("ru_RU")) {
            return {true, "Доступна, русский поддерживается"};
        }
        return {true, "Доступна, но русский не поддерживается"};
    case A::deviceNotEligible: return {false, "Этот компьютер не поддерживает встроенную модель системы"};
    case A::intelligenceNotEnabled: return {false, "Включи встроенную модель в настройках системы"};
    case A::modelNotReady: return {false, "Встроенная модель системы ещё загружается"};
    case A::otherwise: break;
    }
    return {false, "Недоступна"};
}

LLMResult AppleFoundationLLM::complete(
    const std::string& system, const std::string& user, const std::string&, int maxTokens, std::stop_token stop) const
{
    // A null model is reported exactly like an unavailable one.
    if (!model_ || model_->availability() != SystemLanguageModel::Availability::available) {
        throw OrvaneError::engineUnavailable("Встроенная модель системы недоступна");
    }
    try {
        // Temperature is fixed at 0.2, and the model-name argument never reaches the model.
        return {model_->respond(system, user, 0.2, maxTokens, stop), false};
    } catch (const SystemLanguageModel::GenerationError& e) {
        if (e.contextWindowExceeded) {
            return {"", true};
        }
        throw OrvaneError::engineUnavailable(std::string("Встроенная модель системы не ответила (") + e.what() + ").");
    }
}

} // namespace orvane
