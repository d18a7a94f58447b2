/*
 * Pure functions behind a toast's time on screen, icon tint, announcement, placement and glyph,
 * with no widget state.
 */
#include "kit/toast/ToastRules.h"

#include "core/common/TextServices.h"

#include <algorithm>

namespace orvane::kit::ToastRules {

double displaySeconds(const std::optional<std::string>& detail)
{
    // Counts graphemes, not bytes: 40 give 2.2 + 1.4 = 3.6 s, 138 give 7.03, capped to 7.0, and no
    // detail gives 2.2.
    const double characters = detail ? static_cast<double>(TextServices::graphemeCount(*detail)) : 0.0;
    return std::min(7.0, 2.2 + 0.035 * characters);
}

bool isWarningSymbol(std::string_view symbol)
{
    // These are case-sensitive substring matches, so "Xmark" is not a warning but "mic.slash" is.
    for (std::string_view part : {"exclamation", "slash", "hand.raised", "xmark"}) {
        if (symbol.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

std::string announcement(std::string_view title, const std::optional<std::string>& detail)
{
    std::string text(title);
    // A present but empty detail still appends ". ", giving "Title. ".
    if (detail)
        text += ". " + *detail;
    return text;
}

QRect placement(QRect visibleArea, QSize size)
{
    // Area {1280, 0, 1920, 1050} with size {300, 50} gives x = 1280 + 810 = 2090 and y = 1050 − 60
    // − 50 = 940; the integer division rounds an odd leftover down.
    const int x = visibleArea.x() + (visibleArea.width() - size.width()) / 2;
    const int y = visibleArea.y() + visibleArea.height() - bottomMargin - size.height();
    return {x, y, size.width(), size.height()};
}

std::string glyph(std::string_view symbol)
{
    // The first match wins, so "xmark.circle" gives ✕ before the checkmark test; an unmatched name
    // gives an empty string.
    if (symbol.find("xmark") != std::string_view::npos)
        return "✕";
    if (symbol.find("exclamation") != std::string_view::npos)
        return "!";
    if (symbol.find("slash") != std::string_view::npos)
        return "⊘";
    // A raised hand is in few fonts (none of DejaVu's): an exclamation mark, as the warnings have.
    if (symbol.find("hand.raised") != std::string_view::npos)
        return "!";
    if (symbol.find("checkmark") != std::string_view::npos)
        return "✓";
    if (symbol.find("mic") != std::string_view::npos)
        return "●";
    return "";
}

} // namespace orvane::kit::ToastRules
