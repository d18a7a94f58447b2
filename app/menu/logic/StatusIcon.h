#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/overlay/logic/OverlayModel.h"

namespace orvane::menu {

// What the status icon shows, first match: a recording, transcription or
// processing, a health problem, else the plain microphone.
enum class StatusIcon { recording, busy, problem, idle };

StatusIcon statusIcon(overlay::OverlayModel::Phase phase, const std::optional<std::string>& healthProblem);

// "waveform.circle.fill", "ellipsis.circle", "mic.badge.xmark", "mic".
std::string_view symbolName(StatusIcon icon);

} // namespace orvane::menu
