#pragma once

// The rules of the pill's view that need no drawing: the time text, when the
// pill becomes a card, the live preview's tail, the shake, the corner radius
// and the pinned layout. The widgets follow these.

#include "app/overlay/logic/Geometry.h"
#include "app/overlay/logic/OverlayModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane::overlay::OverlayViewRules {

// Whole seconds as "m:ss", minutes without a limit (65.7 → "1:05").
std::string timeString(double seconds);

// Whether the overlay has more than its one row (and is drawn as a card).
bool hasBody(const OverlayModel& model);

// The lines stand above the recording row.
bool textAbove(const OverlayModel& model);

// The elapsed time shown: frozen while paused.
double shownElapsed(const OverlayModel& model);

// The live preview's characters per line.
inline constexpr int charactersPerLine = 41;

struct PreviewParts {
    std::string confirmed;
    std::string tentative;
    friend bool operator==(const PreviewParts&, const PreviewParts&) = default;
};

// The end of the live text that fits `limit` user-perceived characters,
// starting at a word and keeping the tentative words apart.
PreviewParts tail(std::string_view confirmed, std::string_view tentative, int limit);

// What the live preview shows for a number of lines (a negative count is 0).
PreviewParts livePreviewParts(std::string_view confirmed, std::string_view tentative, int lines);

// The shake's sideways offset for an animated amount: 6 × sin(4π × amount).
double shakeOffset(double amount);

// Height of one level bar: the level × 18, at least 3 (a level that is not a
// number gives 3); not capped above.
double levelBarHeight(float level);

// Capsule corners, at most 22 for a card.
double pillCornerRadius(double height, bool isCard);

// The pinned layout: takes a fully given finite proposal as it is, else the
// child's ideal size; places the child at its ideal size on the top edge, or
// on the bottom edge when `bottom`.
Size pinnedSizeThatFits(
    std::optional<double> proposedWidth, std::optional<double> proposedHeight, std::optional<Size> childIdeal);
std::optional<Rect> pinnedPlacement(const Rect& bounds, std::optional<Size> childIdeal, bool bottom);

} // namespace orvane::overlay::OverlayViewRules
