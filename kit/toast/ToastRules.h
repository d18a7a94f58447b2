#pragma once

// The pure rules of a toast: how long it stays, the colour of its icon, what
// is announced, and where it goes on the screen.

#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::kit::ToastRules {

inline constexpr double fadeInSeconds = 0.15;
inline constexpr double fadeOutSeconds = 0.3;
inline constexpr int bottomMargin = 60;

// min(7, 2.2 + 0.035 × the detail's characters); the title does not count.
double displaySeconds(const std::optional<std::string>& detail);
// Orange for a warning-like symbol name ("exclamation", "slash",
// "hand.raised", "xmark"), else green.
bool isWarningSymbol(std::string_view symbol);
// The title, and ". " and the detail when a detail is given (even empty).
std::string announcement(std::string_view title, const std::optional<std::string>& detail);
// Centred horizontally, 60 points above the bottom of the visible area.
QRect placement(QRect visibleArea, QSize size);
// The glyph that stands for a symbol name.
std::string glyph(std::string_view symbol);

} // namespace orvane::kit::ToastRules
