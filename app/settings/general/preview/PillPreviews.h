#pragma once

// The two small pictures the pill's look and position are chosen by: a
// miniature recording pill drawn by a pill style, and a tiny window with lines
// of text that shows where the pill goes for an anchor. Both draw with the
// overlay's own styles and colours; they take one value and keep no state.

#include "app/overlay/PillStyle.h"
#include "core/settings/StoredEnums.h"

#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>
#include <vector>

namespace orvane::settings::PillPreviews {

// The style picture: a pill 190 wide, drawn at 0.7 of its size about its
// centre in a frame of 133 × 28.
inline constexpr QSizeF styleFrame{133, 28};
inline constexpr double styleScale = 0.7;
inline constexpr double stylePillWidth = 190;
// The preview's level bars, in order.
inline constexpr std::array<float, 7> previewLevels{0.3f, 0.6f, 0.85f, 0.5f, 0.95f, 0.65f, 0.35f};

// Where the elements of the full-size pill go (before scaling), from the
// pill's top-left corner.
struct StyleLayout {
    QRectF pill;
    QRectF dot;
    QRectF waveform;
    QRectF pauseButton;
    QRectF confirmButton;

    friend bool operator==(const StyleLayout&, const StyleLayout&) = default;
};
StyleLayout styleLayout(const overlay::PillStyle& style);

// Draws the style picture centred in `frame`.
void paintStyle(QPainter& painter, const overlay::PillStyle& style, const QRectF& frame);

// The anchor picture: 150 × 88, content at the top left.
inline constexpr QSizeF anchorFrame{150, 88};
inline constexpr QSizeF miniPill{34, 11};
// What is drawn over the text lines, from the picture's top-left corner.
struct AnchorLayout {
    QRectF miniPill;
    std::optional<QRectF> caret;
    std::optional<QPointF> pointer; // the top of the pointer arrow

    friend bool operator==(const AnchorLayout&, const AnchorLayout&) = default;
};
AnchorLayout anchorLayout(OverlayAnchor anchor);
// The three text lines.
std::vector<QRectF> anchorTextLines();

// Draws the anchor picture with its top-left corner at `origin`.
void paintAnchor(QPainter& painter, OverlayAnchor anchor, QPointF origin);

} // namespace orvane::settings::PillPreviews
