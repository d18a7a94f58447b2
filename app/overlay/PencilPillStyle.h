#pragma once

// The hand-drawn pill style: every element is pencil ink, drawn from fixed
// seeds so that it looks the same on every draw and in every launch.

#include "app/overlay/PillStyle.h"
#include "app/overlay/PencilShape.h"

namespace orvane::overlay {

class PencilPillStyle final : public PillStyle {
public:
    void outline(QPainter& painter, const QRectF& rect, bool isCard) const override;
    QPainterPath backgroundShape(const QRectF& rect, bool isCard) const override;
    void buttonFace(
        QPainter& painter, const QRectF& rect, PillGlyph glyph, bool prominent, bool hovered) const override;
    void modeChipBackground(QPainter& painter, const QRectF& rect) const override;
    void waveform(QPainter& painter, const QRectF& rect, const std::vector<float>& levels) const override;
    void recordingDot(QPainter& painter, const QRectF& rect, bool paused) const override;
    QSizeF recordingDotSize() const override { return {9.6, 9.6}; }
    void noticeIcon(QPainter& painter, const QRectF& rect, bool error) const override;
    QSizeF noticeIconSize() const override { return {16, 16}; }
    void pendingTextBackground(QPainter& painter, const QRectF& rect) const override;
    void cardButton(
        QPainter& painter, const QRectF& rect, const QString& title, bool prominent, bool pressed) const override;
    QSizeF cardButtonSize(const QString& title, bool prominent) const override;

    // The shapes of the elements, for a rectangle at the origin.
    static PencilShape outlineShape(bool isCard);
    static PencilShape levelBarShape(std::size_t index);
    static PencilShape cardButtonShape(const QString& title, bool prominent);
};

// Fills a shape's ink for `rect` (worked out at the origin so that the cache
// holds one entry per size, then moved into place).
void fillPencil(QPainter& painter, const PencilShape& shape, const QRectF& rect, const QColor& colour);

} // namespace orvane::overlay
