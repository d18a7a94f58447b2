/*
 * Keeps a guide's current and furthest step. Every move goes through go, which checks the range
 * and canOpen, raises the furthest step, stores the index under the key and tells onChange; back
 * and restart build on it, and finished forgets the stored step.
 */
#include "app/uistate/OnboardingFlow.h"

#include <algorithm>

namespace orvane::ui {

namespace {

int startIndex(std::size_t stepCount, const DefaultsStore& defaults, const std::optional<std::string>& key,
    std::optional<int> start)
{
    std::int64_t wanted = 0;
    if (start)
        wanted = *start;
    else if (key)
        wanted = defaults.integer(*key).value_or(0);
    // With no steps the index is 0 although no step exists, because clamp would otherwise get -1
    // as its upper bound, below its lower bound of 0.
    if (stepCount == 0)
        return 0;
    // Clamped in 64 bits: with 4 steps a stored 7 gives 3 and a stored -2 gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(wanted, 0, static_cast<std::int64_t>(stepCount) - 1));
}

} // namespace

OnboardingFlow::OnboardingFlow(std::vector<OnboardingStep> steps, DefaultsStore& defaults,
    std::optional<std::string> storageKey, std::optional<int> start)
    : steps_(std::move(steps))
    , defaults_(defaults)
    , storageKey_(std::move(storageKey))
    , index_(observers_, Field::index, startIndex(steps_.size(), defaults_, storageKey_, start))
    , furthest_(observers_, Field::furthest, index_())
{
}

void OnboardingFlow::go(int target)
{
    if (target < 0 || target >= static_cast<int>(steps_.size()))
        return;
    if (!canOpen(target))
        return;
    index_.set(target);
    if (target > furthest_())
        furthest_.set(target);
    if (storageKey_)
        defaults_.set(*storageKey_, json::Value(target));
    if (onChange)
        onChange(target);
}

bool OnboardingFlow::isReachable(int step) const
{
    if (step > furthest_())
        return false;
    return canOpen(step);
}

void OnboardingFlow::back()
{
    if (canGoBack(index()))
        go(index() - 1);
}

void OnboardingFlow::restart()
{
    if (furthest_() != 0)
        furthest_.set(0);
    go(0);
}

void OnboardingFlow::finished()
{
    if (storageKey_)
        defaults_.remove(*storageKey_);
}

} // namespace orvane::ui
