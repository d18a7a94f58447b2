/*
 * Picks the status icon from the overlay's phase and the health problem, then names its symbol.
 * The recording and busy phases outrank a health problem, so the warning shows only when the phase
 * is none of those three.
 */
#include "app/menu/logic/StatusIcon.h"

namespace orvane::menu {

using Phase = overlay::OverlayModel::Phase;

StatusIcon statusIcon(Phase phase, const std::optional<std::string>& healthProblem)
{
    if (phase == Phase::recording)
        return StatusIcon::recording;
    if (phase == Phase::transcribing || phase == Phase::processing)
        return StatusIcon::busy;
    if (healthProblem)
        return StatusIcon::problem;
    return StatusIcon::idle;
}

std::string_view symbolName(StatusIcon icon)
{
    switch (icon) {
    case StatusIcon::recording: return "waveform.circle.fill";
    case StatusIcon::busy: return "ellipsis.circle";
    case StatusIcon::problem: return "mic.badge.xmark";
    case StatusIcon::idle: return "mic";
    }
    // Reached only for a value outside the four enumerators.
    return "mic";
}

} // namespace orvane::menu
