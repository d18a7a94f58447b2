#pragma once

// The onboarding window's state: its step machine (the current step is
// remembered under "orvane.onboarding.step") and the text field in which the
// last step lets the user try a dictation. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/uistate/OnboardingFlow.h"
#include "app/uistate/Observed.h"

namespace orvane::ui {

class OnboardingUIState {
public:
    enum class Field { flow, testText };

    static constexpr std::string_view stepKey = "orvane.onboarding.step";

    OnboardingUIState(std::vector<OnboardingStep> steps, DefaultsStore& defaults);
    OnboardingUIState(const OnboardingUIState&) = delete;
    OnboardingUIState& operator=(const OnboardingUIState&) = delete;

    StateObservers<Field>& observers() { return observers_; }

    OnboardingFlow& flow() const { return *flow_(); }
    // Replaces the flow; the same object again notifies nobody.
    void setFlow(std::shared_ptr<OnboardingFlow> flow) { flow_.set(std::move(flow)); }

private:
    StateObservers<Field> observers_;
    Observed<Field, std::shared_ptr<OnboardingFlow>> flow_;

public:
    Observed<Field, std::string> testText{observers_, Field::testText, {}};
};

} // namespace orvane::ui
