/*
 * Builds the flow over the given steps, remembering its current step in the defaults store under
 * stepKey.
 */
#include "app/uistate/OnboardingUIState.h"

namespace orvane::ui {

OnboardingUIState::OnboardingUIState(std::vector<OnboardingStep> steps, DefaultsStore& defaults)
    : flow_(observers_, Field::flow, std::make_shared<OnboardingFlow>(std::move(steps), defaults, std::string(stepKey)))
{
}

} // namespace orvane::ui
