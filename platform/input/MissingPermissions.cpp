/*
 * Builds the access problem line from two flags: with both missing it gives "Нет доступа:
 * микрофон, Универсальный доступ", and with none missing it gives none.
 */
#include "platform/input/MissingPermissions.h"

namespace orvane {

std::optional<std::string> missingPermissionsDescription(bool microphoneGranted, bool accessibilityGranted)
{
    std::string missing;
    if (!microphoneGranted)
        missing = "микрофон";
    if (!accessibilityGranted)
        missing += (missing.empty() ? "" : ", ") + std::string("Универсальный доступ");
    if (missing.empty())
        return std::nullopt;
    return "Нет доступа: " + missing;
}

} // namespace orvane
