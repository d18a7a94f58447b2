/*
 * Keeps one page entry per settings section; a later add for the same section overwrites the
 * earlier one.
 */
#include "app/settings/pages/PageRegistry.h"

namespace orvane::settings {

void PageRegistry::add(ui::SettingsSection section, PageEntry entry)
{
    entries_[section] = std::move(entry);
}

const PageEntry* PageRegistry::find(ui::SettingsSection section) const
{
    const auto found = entries_.find(section);
    return found == entries_.end() ? nullptr : &found->second;
}

} // namespace orvane::settings
