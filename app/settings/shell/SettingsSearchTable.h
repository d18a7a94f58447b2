#pragma once

// The 32 settings the sidebar's search knows, in table order, and the
// sidebar's blocks of sections. Built once, never changed. A search finds
// only the settings this build's pages show.

#include <vector>

#include "app/uistate/SettingsSection.h"
#include "kit/settingsui/SettingsSearch.h"

namespace orvane::settings {

using SearchItem = kit::SettingsSearchItem<ui::SettingsSection>;

// What a build's pages show that not every build has.
struct SearchScope {
    // The updater runs: the about page has the automatic-check switch.
    bool updatesItself = false;
    friend bool operator==(const SearchScope&, const SearchScope&) = default;
};

namespace SettingsSearchTable {
// Every setting of the table.
const std::vector<SearchItem>& items();
// The settings the pages show in this scope, in table order.
std::vector<SearchItem> items(const SearchScope& scope);
// general, audio, models | modes, dictionary | history, about
const std::vector<std::vector<ui::SettingsSection>>& blocks();
} // namespace SettingsSearchTable

} // namespace orvane::settings
