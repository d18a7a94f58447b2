/*
 * Builds the three window states, handing the same defaults store to settings and onboarding.
 */
#include "app/uistate/UIState.h"

namespace orvane::ui {

UIState::UIState(DefaultsStore& defaults, std::vector<OnboardingStep> onboardingSteps)
    : settings(defaults)
    , history()
    , onboarding(std::move(onboardingSteps), defaults)
{
}

} // namespace orvane::ui
