/*
 * Builds the settings window's state, reading the stored models tab once at construction and
 * writing it back whenever a tab is set.
 */
#include "app/uistate/SettingsUIState.h"

#include "core/settings/Mode.h"

namespace orvane::ui {

namespace {

ModelsTab storedTab(const DefaultsStore& defaults)
{
    const auto stored = defaults.string(SettingsUIState::modelsTabKey);
    // Only exactly "text" picks the text tab; a missing value, "speech" or any other text gives
    // speech.
    return stored && *stored == "text" ? ModelsTab::text : ModelsTab::speech;
}

} // namespace

SettingsUIState::SettingsUIState(DefaultsStore& defaults)
    : defaults_(defaults)
    , modelsTab_(observers_, Field::modelsTab, storedTab(defaults))
    , newRuleModeID(observers_, Field::newRuleModeID, Mode::messageID())
{
}

void SettingsUIState::setModelsTab(ModelsTab tab)
{
    modelsTab_.set(tab);
    defaults_.set(modelsTabKey, json::Value(std::string(rawValue(tab))));
}

} // namespace orvane::ui
