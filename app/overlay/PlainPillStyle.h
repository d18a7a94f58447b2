/*
 * Declares the plain style, a final PillStyle whose overrides are implemented in
 * PlainPillStyle.cpp. It has no data members, so the single static instance that PillStyle::forID
 * returns serves every caller.
 */
#pragma once

// The plain pill style: symbol images, capsules and circles.

#include "app/overlay/PillStyle.h"

namespace orvane::overlay {

class PlainPillStyle final : public PillStyle {
public:
    void outline(QPainter& painter, const QRectF& rect, bool isCard) const override;
    QPainterPath backgroundShape(const QRectF& rect, bool isCard) const override;
    void buttonFace(
        QPainter& painter, const QRectF& rect, PillGlyph glyph, bool prominent, bool hovered) const override;
    void modeChipBackground(QPainter& painter, const QRectF& rect) const override;
    void waveform(QPainter& painter, const QRectF& rect, const std::vector<float>& levels) const override;
    void recordingDot(QPainter& painter, const QRectF& rect, bool paused) const override;
    // The recording dot is a fixed 8 × 8 circle, filled with the recording red or with the paused
    // colour.
    QSizeF recordingDotSize() const override { return {8, 8}; }
    void noticeIcon(QPainter& painter, const QRectF& rect, bool error) const override;
    QSizeF noticeIconSize() const override;
    void pendingTextBackground(QPainter& painter, const QRectF& rect) const override;
    void cardButton(
        QPainter& painter, const QRectF& rect, const QString& title, bool prominent, bool pressed) const override;
    QSizeF cardButtonSize(const QString& title, bool prominent) const override;
};

} // namespace orvane::overlay
