/*
 * Reads and switches the login item through Autostart and applies a default once per flag key;
 * every switch ends by reading the status back, so a failed or refused registration shows in the
 * result.
 */
#include "platform/LaunchAtLogin.h"

#include "core/diagnostics/Log.h"

#include <exception>

namespace orvane::LaunchAtLogin {

bool isEnabled(const Autostart& item)
{
    return item.status() == Autostart::Status::enabled;
}

bool needsApproval(const Autostart& item)
{
    return item.status() == Autostart::Status::requiresApproval;
}

bool setEnabled(Autostart& item, bool on)
{
    // Already as wanted: nothing is registered or unregistered.
    if (isEnabled(item) == on)
        return on;
    try {
        if (on)
            item.registerItem();
        else
            item.unregisterItem();
    } catch (const std::exception& error) {
        Log::warn("Автозапуск: " + Log::describe(error));
    }
    return isEnabled(item);
}

bool applyDefaultOnce(Autostart& item, DefaultsStore& defaults, bool defaultOn, std::string_view key)
{
    // The flag is stored before registering, so a registration that fails is never tried again by
    // later calls.
    if (!defaults.boolean(key).value_or(false)) {
        defaults.set(key, true);
        if (defaultOn)
            setEnabled(item, true);
    }
    return isEnabled(item);
}

std::optional<std::string> openSystemSettings(Autostart& item)
{
    if (item.openSystemSettings())
        return std::nullopt;
    return std::string(managedHereText);
}

} // namespace orvane::LaunchAtLogin
