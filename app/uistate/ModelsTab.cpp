/*
 * Converts the models tabs to and from their stored raw text; any text other than the two names
 * gives nothing.
 */
#include "app/uistate/ModelsTab.h"

namespace orvane::ui {

std::string_view rawValue(ModelsTab tab)
{
    return tab == ModelsTab::text ? "text" : "speech";
}

std::optional<ModelsTab> modelsTab(std::string_view rawValue)
{
    if (rawValue == "speech")
        return ModelsTab::speech;
    if (rawValue == "text")
        return ModelsTab::text;
    return std::nullopt;
}

} // namespace orvane::ui
