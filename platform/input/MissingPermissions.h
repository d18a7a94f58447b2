#pragma once

#include <optional>
#include <string>

namespace orvane {

// The one-line health problem about missing access: "Нет доступа: " and the
// missing ones ("микрофон", "Универсальный доступ") joined by ", "; none
// when nothing is missing.
std::optional<std::string> missingPermissionsDescription(bool microphoneGranted, bool accessibilityGranted);

} // namespace orvane
