#pragma once

// Where the recording pill goes: pure functions on plain rectangles.
//
// Two spaces meet here. Accessibility space: origin at the top-left of the
// primary screen, y growing downward (caret and field rectangles arrive this
// way). Screen space: origin at the bottom-left of the primary screen, y
// growing upward (window and screen frames). The desktop layer flips Qt's
// y-down window geometry into screen space before it calls these.

#include "app/overlay/logic/Geometry.h"

#include <optional>
#include <span>
#include <string>

namespace orvane::overlay::OverlayPlacement {

// Containers that count as a field when they take text (a group that accepts
// text input, such as an editable web section).
inline constexpr const char* textGroupRoles[] = {"panel", "section", "grouping"};

// Flips a rectangle from accessibility to screen space.
Rect axToCocoa(const Rect& rect, double primaryScreenHeight);

// Whether a caret rectangle can anchor the pill.
bool isUsable(const Rect& rect);

// A caret-sized mark 8 in from the left edge of a text field, its top at the
// field's top; none when the element is no usable text field. Fields are the
// roles of `TextRoles::fields()`, or a text group that takes text.
std::optional<Rect> fieldAnchor(const std::optional<std::string>& role, bool takesText,
    const std::optional<Rect>& elementRect, double primaryScreenHeight);

// The pill's lower-left corner beside an anchor (above it when there is
// room), kept 4 off every edge of the anchor's screen; whole numbers.
Point origin(Size size, const Rect& anchor, std::span<const Rect> screens, double gap);

// The pill's lower-left corner centred on a screen, inset from its bottom.
Point bottomCenter(Size size, const Rect& screen, double inset);

} // namespace orvane::overlay::OverlayPlacement
