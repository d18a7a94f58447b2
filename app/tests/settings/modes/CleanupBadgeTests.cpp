// The clean-up chips: which steps each stands for, and the ordered recipe a
// click leaves.

#include <gtest/gtest.h>

#include "app/settings/modes/logic/CleanupBadge.h"

namespace orvane::modes {
namespace {

using S = Mode::Step;

TEST(CleanupBadge, TogglesWriteTheCanonicalRecipe)
{
    struct Case {
        const char* name;
        std::optional<std::vector<S>> steps;
        Mode::Kind kind;
        CleanupBadge badge;
        bool on;
        std::vector<S> result;
    };
    const std::vector<Case> cases{
        {"dictionary off takes both its steps", std::vector{S::fillers, S::replacements, S::termSpelling, S::tidy},
            Mode::Kind::raw, CleanupBadge::dictionary, false, {S::fillers, S::tidy}},
        {"dictionary on restores both in order", std::vector{S::fillers, S::tidy}, Mode::Kind::raw,
            CleanupBadge::dictionary, true, {S::fillers, S::replacements, S::termSpelling, S::tidy}},
        {"with ai, term spelling runs again after it", std::vector{S::tidy, S::ai}, Mode::Kind::rewrite,
            CleanupBadge::dictionary, true, {S::replacements, S::termSpelling, S::tidy, S::ai, S::termSpelling}},
        {"fillers off on the default recipe of a rewrite mode", std::nullopt, Mode::Kind::rewrite,
            CleanupBadge::fillers, false, {S::replacements, S::termSpelling, S::tidy, S::ai, S::termSpelling}},
        {"tidy on a stored list out of order", std::vector{S::tidy, S::fillers}, Mode::Kind::raw, CleanupBadge::tidy,
            false, {S::fillers}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mode mode(Uuid::random(), "M", c.kind, "", false);
        mode.steps = c.steps;
        EXPECT_EQ(isOn(c.badge, mode), !c.on);
        EXPECT_EQ(stepsWith(mode, c.badge, c.on), c.result);
    }
}

TEST(CleanupBadge, ABadgeIsOnWhenAnyOfItsStepsIsInTheRecipe)
{
    Mode mode(Uuid::random(), "M", Mode::Kind::raw, "", false);
    mode.steps = std::vector{S::termSpelling};
    EXPECT_TRUE(isOn(CleanupBadge::dictionary, mode));
    EXPECT_FALSE(isOn(CleanupBadge::fillers, mode));
    EXPECT_FALSE(isOn(CleanupBadge::tidy, mode));
    EXPECT_EQ(look(CleanupBadge::fillers).title, "Без «э-э»");
    EXPECT_EQ(look(CleanupBadge::tidy).symbol, "textformat");
}

} // namespace
} // namespace orvane::modes
