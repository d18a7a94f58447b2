#include "core/services/EngineSelection.h"

#include "core/engine/EngineID.h"

namespace orvane::EngineSelection {

Choice choose(const std::string& wanted, const std::optional<std::string>& fallback,
    const std::function<bool(const std::string&)>& isUsable, const std::function<bool(const std::string&)>& isPreparing,
    const std::function<std::optional<std::string>(const std::string&)>& readyAlternative)
{
    Choice choice;
    choice.primary = wanted;
    if (isUsable(wanted)) {
        if (isPreparing(wanted)) {
            if (std::optional<std::string> alternative = readyAlternative(wanted)) {
                choice.primary = *alternative;
                choice.substitution = Substitution::preparing(wanted, *alternative);
            }
        }
    } else {
        // The fallback stands in (the system recogniser when none is
        // configured), but only when it can run for the chosen language;
        // otherwise the wanted engine runs and says itself why it cannot.
        const std::string stand = fallback.value_or(std::string(EngineID::appleSpeech));
        if (stand != wanted && isUsable(stand)) {
            choice.primary = stand;
            choice.substitution = Substitution::notReady(wanted, stand);
        }
    }
    choice.order = {choice.primary};
    if (fallback && *fallback != choice.primary && isUsable(*fallback))
        choice.order.push_back(*fallback);
    return choice;
}

} // namespace orvane::EngineSelection
