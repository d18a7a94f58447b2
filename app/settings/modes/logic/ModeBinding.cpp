/*
 * Looks the mode up by id in the store's current document at every call, so it never holds a stale
 * copy.
 */
#include "app/settings/modes/logic/ModeBinding.h"

#include <algorithm>

#include "core/queries/SettingsQueries.h"

namespace orvane::modes {

ModeBinding::ModeBinding(SettingsStore& store, Uuid modeID)
    : store_(store)
    , modeID_(modeID)
{
}

bool ModeBinding::exists() const
{
    return SettingsQueries::mode(store_.settings(), modeID_).has_value();
}

Mode ModeBinding::read() const
{
    // A missing mode reads as Mode::clean(), so callers always get a value.
    return SettingsQueries::mode(store_.settings(), modeID_).value_or(Mode::clean());
}

void ModeBinding::write(const Mode& mode) const
{
    AppSettings settings = store_.settings();
    auto& list = settings.modes.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const Mode& m) { return m.id == modeID_; });
    // A mode removed in the meantime is not added back, and the store is left untouched.
    if (found == list.end())
        return;
    *found = mode;
    store_.set(std::move(settings));
}

void ModeBinding::edit(const std::function<void(Mode&)>& change) const
{
    // This check comes first so that change never runs on the clean fallback.
    if (!exists())
        return;
    Mode mode = read();
    change(mode);
    write(mode);
}

} // namespace orvane::modes
