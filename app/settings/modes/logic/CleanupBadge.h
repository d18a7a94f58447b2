#pragma once

// The three clean-up chips of a mode card, each standing for a fixed set of
// the mode's text steps.

#include <array>
#include <set>
#include <string>

#include "core/settings/Mode.h"

namespace orvane::modes {

enum class CleanupBadge { fillers, dictionary, tidy };

inline constexpr std::array<CleanupBadge, 3> allCleanupBadges{
    CleanupBadge::fillers, CleanupBadge::dictionary, CleanupBadge::tidy};

struct CleanupBadgeLook {
    std::string title;
    std::string symbol;
    std::string tooltip;
};

CleanupBadgeLook look(CleanupBadge badge);
std::set<Mode::Step> stepsOf(CleanupBadge badge);
// Whether any of the badge's steps is in the mode's recipe.
bool isOn(CleanupBadge badge, const Mode& mode);
// The mode's steps with the badge's steps added or removed, in canonical order.
std::vector<Mode::Step> stepsWith(const Mode& mode, CleanupBadge badge, bool on);

} // namespace orvane::modes
