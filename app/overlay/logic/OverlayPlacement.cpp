/*
 * Computes where the pill sits. It flips accessibility rectangles into screen space, rejects caret
 * and field rectangles that cannot serve as anchors, and turns an anchor into a clamped, rounded
 * lower-left origin on the screen nearest the anchor's centre.
 */
#include "app/overlay/logic/OverlayPlacement.h"

#include "platform/input/TextRoles.h"

#include <algorithm>
#include <cmath>

namespace orvane::overlay::OverlayPlacement {

// The bottom edge's screen y is the primary height minus the top and the height. Example: (100,
// 50, 300, 30) on a 900-high primary screen becomes (100, 820, 300, 30). Negative sizes come out
// positive.
Rect axToCocoa(const Rect& rect, double primaryScreenHeight)
{
    double height = std::abs(rect.height);
    return {rect.x, primaryScreenHeight - rect.y - height, std::abs(rect.width), height};
}

// The negated comparisons also reject a NaN width or height, and a rectangle sitting exactly at
// (0, 0) is refused.
bool isUsable(const Rect& rect)
{
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y))
        return false;
    if (!(rect.width >= 0))
        return false;
    if (!(rect.height > 1 && rect.height < 400))
        return false;
    return !(rect.x == 0 && rect.y == 0);
}

std::optional<Rect> fieldAnchor(const std::optional<std::string>& role, bool takesText,
    const std::optional<Rect>& elementRect, double primaryScreenHeight)
{
    if (!elementRect)
        return std::nullopt;
    double width = std::abs(elementRect->width);
    double height = std::abs(elementRect->height);
    // Rejects slivers and very tall elements before the role is looked at.
    if (!(width > 10 && height > 5 && height < 2000))
        return std::nullopt;
    std::string name = role.value_or("");
    bool isGroup = std::any_of(
        std::begin(textGroupRoles), std::end(textGroupRoles), [&](const char* group) { return name == group; });
    bool accepted = TextRoles::fields().count(name) > 0 || (isGroup && takesText);
    if (!accepted)
        return std::nullopt;
    Rect flipped = axToCocoa(elementRect->normalized(), primaryScreenHeight);
    // maxY is the top in screen space, so the 16-high mark hangs from the field's top. The example
    // field above gives (108, 834, 1, 16).
    return Rect{flipped.minX() + 8, flipped.maxY() - 16, 1, 16};
}

namespace {

double distanceTo(const Rect& r, Point p)
{
    double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::sqrt(dx * dx + dy * dy);
}

Rect screenFor(Point p, std::span<const Rect> screens)
{
    // With no screens, the fixed 1440 × 900 frame at the origin is used.
    if (screens.empty())
        return {0, 0, 1440, 900};
    for (const Rect& screen : screens)
        if (screen.contains(p))
            return screen;
    // When the point lies outside every screen, the screen nearest by edge distance wins; on a tie
    // the earlier screen is kept.
    Rect best = screens.front();
    double bestDistance = distanceTo(best, p);
    for (const Rect& screen : screens.subspan(1)) {
        double d = distanceTo(screen, p);
        if (d < bestDistance) {
            best = screen;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

Point origin(Size size, const Rect& anchor, std::span<const Rect> screens, double gap)
{
    Rect screen = screenFor({anchor.midX(), anchor.midY()}, screens);
    double x = anchor.minX() - 12;
    double y = anchor.maxY() + gap;
    // Goes below the anchor only when sitting above would come within 4 of the screen top.
    // Example: anchor top 850, gap 8 and height 40 give 898 > 896, so y becomes 834 − 8 − 40 =
    // 786.
    if (y + size.height > screen.maxY() - 4)
        y = anchor.minY() - gap - size.height;
    if (x <= screen.minX() + 4)
        x = screen.minX() + 4;
    // The right and top clamps run after the left and bottom ones, so a pill larger than the
    // screen ends up against the right and top margins.
    if (x > screen.maxX() - size.width - 4)
        x = screen.maxX() - size.width - 4;
    if (y <= screen.minY() + 4)
        y = screen.minY() + 4;
    if (y > screen.maxY() - size.height - 4)
        y = screen.maxY() - size.height - 4;
    return {roundHalfAway(x), roundHalfAway(y)};
}

Point bottomCenter(Size size, const Rect& screen, double inset)
{
    return {roundHalfAway(screen.midX() - size.width * 0.5), roundHalfAway(screen.minY() + inset)};
}

} // namespace orvane::overlay::OverlayPlacement
