#pragma once

// The rules of the audio page: the percentage slider's steps and text, and
// the titles of the hands-free and playback menus.

#include <array>
#include <string>

#include "core/settings/StoredEnums.h"

namespace orvane::settings::AudioRules {

// A slider position stored in steps of 0.05 (halves away from zero), kept
// within the slider's range.
double percentFromSlider(double position, double low, double high);
// The value as a whole percentage: "35%".
std::string percentText(double value);

// The hands-free menu's options in seconds, in order (0 is off).
inline constexpr std::array<double, 5> handsFreeOptions{0, 1.5, 2, 3, 5};
// "Выключено", "5 секунд", else the number with a decimal comma when it has
// a fraction ("1,5 секунды", "2,5 секунды") and the whole number otherwise
// ("2 секунды", "4 секунды").
std::string handsFreeTitle(double seconds);

} // namespace orvane::settings::AudioRules
