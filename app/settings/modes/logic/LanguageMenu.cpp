/*
 * Builds a mode's language menu from its chosen languages fitted to the engine, and turns a picked
 * item back into a new choice.
 */
#include "app/settings/modes/logic/LanguageMenu.h"

#include <algorithm>

#include "core/queries/CoreTexts.h"

namespace orvane::modes {

LanguageMenu LanguageMenu::of(const LanguageSet& chosen, const LanguageSupport& support)
{
    LanguageMenu menu;
    menu.shown = support.normalized(chosen);
    menu.label = CoreTexts::title(menu.shown);
    menu.several = support.several;
    if (support.detects)
        menu.items.push_back({"", "Авто", menu.shown.isAuto()});
    const auto& names = CoreTexts::languageNames();
    for (const std::string& code : support.codes) {
        auto name = names.find(code);
        const auto& codes = menu.shown.codes;
        // Items follow the engine's code order. A code without a known name is titled by the code
        // itself, and an item is checked when its code is in the fitted choice.
        menu.items.push_back({code, name == names.end() ? code : name->second,
            std::find(codes.begin(), codes.end(), code) != codes.end()});
    }
    return menu;
}

LanguageSet LanguageMenu::picked(std::string_view code) const
{
    if (code.empty())
        return LanguageSet::automatic();
    return toggled(code, shown, several);
}

LanguageSet LanguageMenu::toggled(std::string_view code, const LanguageSet& set, bool several)
{
    // With a single choice, picking replaces. With several, toggling "ru" in {en, ru} gives {en},
    // and toggling "de" gives {en, ru, de}.
    if (!several)
        return LanguageSet({std::string(code)});
    std::vector<std::string> codes = set.codes;
    if (auto found = std::find(codes.begin(), codes.end(), code); found != codes.end())
        codes.erase(found);
    else
        codes.emplace_back(code);
    return LanguageSet(std::move(codes));
}

} // namespace orvane::modes
