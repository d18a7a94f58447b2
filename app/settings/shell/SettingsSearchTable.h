#pragma once

// The 32 settings the sidebar's search finds, in table order, and the
// sidebar's blocks of sections. Built once, never changed.

#include <vector>

#include "app/uistate/SettingsSection.h"
#include "kit/settingsui/SettingsSearch.h"

namespace orvane::settings {

using SearchItem = kit::SettingsSearchItem<ui::SettingsSection>;

namespace SettingsSearchTable {
const std::vector<SearchItem>& items();
// general, audio, models | modes, dictionary | history, about
const std::vector<std::vector<ui::SettingsSection>>& blocks();
} // namespace SettingsSearchTable

} // namespace orvane::settings
