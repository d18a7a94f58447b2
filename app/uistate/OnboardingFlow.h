#pragma once

// The step machine of a first-run guide: the current step, the furthest step
// reached, which steps may be opened, and the current step remembered in the
// defaults store so that a guide closed half-way opens where it was left.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/uistate/Observed.h"
#include "core/common/DefaultsStore.h"

namespace orvane::ui {

struct OnboardingStep {
    std::string title;
    std::string symbol;
    std::string tint;
    friend bool operator==(const OnboardingStep&, const OnboardingStep&) = default;
};

class OnboardingFlow {
public:
    enum class Field { index, furthest };

    // Starts at `start` when given, else at the index stored under the key
    // (0 when absent), brought into the range of the steps.
    OnboardingFlow(std::vector<OnboardingStep> steps, DefaultsStore& defaults, std::optional<std::string> storageKey,
        std::optional<int> start = std::nullopt);
    OnboardingFlow(const OnboardingFlow&) = delete;
    OnboardingFlow& operator=(const OnboardingFlow&) = delete;

    const std::vector<OnboardingStep>& steps() const { return steps_; }
    int index() const { return index_(); }
    int furthest() const { return furthest_(); }
    bool isFirst() const { return index() == 0; }
    bool isLast() const { return index() + 1 == static_cast<int>(steps_.size()); }

    // Moves to an existing step that may be opened, stores it and tells onChange.
    void go(int target);
    bool isReachable(int step) const;
    void next() { go(index() + 1); }
    void back();
    // Forgets progress and goes to the first step.
    void restart();
    // Removes the stored step.
    void finished();

    std::function<bool(int)> canOpen = [](int) { return true; };
    std::function<bool(int)> canGoBack = [](int) { return true; };
    std::function<void(int)> onChange;

    StateObservers<Field>& observers() { return observers_; }

private:
    std::vector<OnboardingStep> steps_;
    DefaultsStore& defaults_;
    std::optional<std::string> storageKey_;
    StateObservers<Field> observers_;
    Observed<Field, int> index_;
    Observed<Field, int> furthest_;
};

} // namespace orvane::ui
