/*
 * Maps each clean-up chip to its label, icon symbol and tooltip and to the recipe steps it stands
 * for. It also reads and rewrites a mode's recipe by those steps.
 */
#include "app/settings/modes/logic/CleanupBadge.h"

#include <algorithm>

namespace orvane::modes {

CleanupBadgeLook look(CleanupBadge badge)
{
    switch (badge) {
    case CleanupBadge::fillers: return {"Без «э-э»", "eraser", "Убирать слова-паразиты: «э-э», «ну», «как бы»"};
    case CleanupBadge::dictionary: return {"Словарь", "book", "Автозамены и написание терминов из словаря"};
    case CleanupBadge::tidy: return {"Пунктуация", "textformat", "Пробелы, знаки, заглавная буква в начале"};
    }
    // This is reached only for a value outside the enum and gives an empty look.
    return {};
}

std::set<Mode::Step> stepsOf(CleanupBadge badge)
{
    switch (badge) {
    case CleanupBadge::fillers: return {Mode::Step::fillers};
    case CleanupBadge::dictionary: return {Mode::Step::replacements, Mode::Step::termSpelling};
    case CleanupBadge::tidy: return {Mode::Step::tidy};
    }
    return {};
}

bool isOn(CleanupBadge badge, const Mode& mode)
{
    const auto recipe = mode.recipe();
    const auto steps = stepsOf(badge);
    // Any one step is enough: a recipe with replacements but not termSpelling shows the dictionary
    // chip as on.
    return std::any_of(recipe.begin(), recipe.end(), [&](Mode::Step step) { return steps.contains(step); });
}

std::vector<Mode::Step> stepsWith(const Mode& mode, CleanupBadge badge, bool on)
{
    const auto recipe = mode.recipe();
    // A set drops duplicates and order, and orderedRecipe restores canonical order. Turning
    // dictionary on for a fillers-and-tidy recipe thus gives those two plus both dictionary steps.
    std::set<Mode::Step> chosen(recipe.begin(), recipe.end());
    for (Mode::Step step : stepsOf(badge)) {
        if (on)
            chosen.insert(step);
        else
            chosen.erase(step);
    }
    return Mode::orderedRecipe(chosen);
}

} // namespace orvane::modes
