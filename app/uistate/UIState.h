#pragma once

// The windows' transient state, owned by the root model and created before
// any window opens: settings, history and onboarding, in this order. Lives
// until the application ends; closing a window resets nothing.

#include <vector>

#include "app/uistate/HistoryUIState.h"
#include "app/uistate/OnboardingUIState.h"
#include "app/uistate/SettingsUIState.h"

namespace orvane::ui {

class UIState {
public:
    // `onboardingSteps` are the onboarding window's steps.
    UIState(DefaultsStore& defaults, std::vector<OnboardingStep> onboardingSteps);
    UIState(const UIState&) = delete;
    UIState& operator=(const UIState&) = delete;

    SettingsUIState settings;
    HistoryUIState history;
    OnboardingUIState onboarding;
};

} // namespace orvane::ui
