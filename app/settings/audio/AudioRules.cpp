/*
 * Rounding and formatting helpers for the audio page's percentage sliders and its hands-free menu
 * titles.
 */
#include "app/settings/audio/AudioRules.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace orvane::settings::AudioRules {

double percentFromSlider(double position, double low, double high)
{
    if (!std::isfinite(position))
        position = low;
    // Rounds to the nearest 0.05, halves away from zero: 0.537 gives 10.74, rounded to 11, so
    // 0.55; a non-finite position first becomes low.
    const double stepped = std::round(position * 20) / 20;
    return std::clamp(stepped, low, high);
}

std::string percentText(double value)
{
    // 0.355 gives 35.5, rounded to 36, so "36%"; NaN or infinity shows "0%".
    const double percent = std::isfinite(value) ? std::round(value * 100) : 0;
    return std::to_string(static_cast<long long>(percent)) + "%";
}

std::string handsFreeTitle(double seconds)
{
    if (seconds == 0)
        return "Выключено";
    if (seconds == 5)
        return "5 секунд";
    const double whole = std::trunc(seconds);
    // Non-finite values print as 0, and magnitudes from 1e15 up drop any fraction, which keeps the
    // cast to long long within range.
    if (!std::isfinite(seconds) || seconds == whole || std::abs(seconds) >= 1e15)
        return std::to_string(static_cast<long long>(std::isfinite(seconds) ? whole : 0)) + " секунды";
    // The shortest text that reads back as the stored value, whatever the
    // locale, with a decimal comma.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed).ptr;
    std::string number(text, end);
    // 1.5 is written "1.5" and becomes "1,5 секунды".
    if (auto dot = number.find('.'); dot != std::string::npos)
        number[dot] = ',';
    return number + " секунды";
}


} // namespace orvane::settings::AudioRules
