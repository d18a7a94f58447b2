#pragma once

// The rules of the general page that are worth a name of their own: the
// clipboard-restore delay slider and the one menu that sets both live-preview
// fields of the pill.

#include <array>
#include <cstdint>
#include <string>

#include "core/settings/SettingsSections.h"

namespace orvane::settings::GeneralRules {

// The delay slider's range, in milliseconds.
inline constexpr double restoreDelayMin = 150;
inline constexpr double restoreDelayMax = 2000;
// The stored delay for a slider position: the nearest multiple of 50 (halves
// away from zero) within 150…2000.
std::int64_t restoreDelayFromSlider(double position);
// The delay's label: the number and " мс".
std::string restoreDelayText(std::int64_t milliseconds);

// The live-preview menu's options, in order (there is no 4).
inline constexpr std::array<int, 5> previewLineOptions{0, 1, 2, 3, 5};
// "Не показывать", "1 строка", then "N строки" for 2…4 and "N строк" beyond.
std::string previewLinesTitle(int lines);
// What the menu shows: the stored line count while the preview is on, else 0.
int shownPreviewLines(const OverlayPrefs& overlay);

} // namespace orvane::settings::GeneralRules
