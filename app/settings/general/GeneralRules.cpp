/*
 * Turns a delay slider position into a stored delay and writes the Russian labels for the delay
 * and the preview-line menu; while the live preview is off, that menu shows 0 whatever count is
 * stored.
 */
#include "app/settings/general/GeneralRules.h"

#include <algorithm>
#include <cmath>

namespace orvane::settings::GeneralRules {

std::int64_t restoreDelayFromSlider(double position)
{
    // A NaN or infinite position falls back to the 150 ms minimum.
    if (!std::isfinite(position))
        position = restoreDelayMin;
    const double stepped = std::round(position / 50) * 50;
    return static_cast<std::int64_t>(std::clamp(stepped, restoreDelayMin, restoreDelayMax));
}

std::string restoreDelayText(std::int64_t milliseconds)
{
    return std::to_string(milliseconds) + " мс";
}

std::string previewLinesTitle(int lines)
{
    if (lines == 0)
        return "Не показывать";
    if (lines == 1)
        return "1 строка";
    return std::to_string(lines) + (lines >= 2 && lines <= 4 ? " строки" : " строк");
}

int shownPreviewLines(const OverlayPrefs& overlay)
{
    return overlay.showLivePreview ? static_cast<int>(overlay.previewLines) : 0;
}

} // namespace orvane::settings::GeneralRules
