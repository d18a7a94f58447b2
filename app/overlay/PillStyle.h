#pragma once

// How every decorative element of the pill is drawn: its outline, the clip
// shape of its background, the round button faces, the mode chip's
// background, the level bars, the recording dot, the notice icon, the
// background of text that was not inserted, and the card buttons. Two styles:
// plain and pencil. Styles are stateless; each element draws into the
// rectangle it is given (its own size where it has one).

#include "app/overlay/logic/PillTypes.h"
#include "core/settings/StoredEnums.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace orvane::overlay {

class PillStyle {
public:
    virtual ~PillStyle() = default;

    // 1. The outline drawn over the pill or card.
    virtual void outline(QPainter& painter, const QRectF& rect, bool isCard) const = 0;
    // 2. The clip shape of the pill's background.
    virtual QPainterPath backgroundShape(const QRectF& rect, bool isCard) const = 0;
    // 3. The face of one round button (26 × 26).
    virtual void buttonFace(
        QPainter& painter, const QRectF& rect, PillGlyph glyph, bool prominent, bool hovered) const = 0;
    QSizeF buttonFaceSize() const { return {26, 26}; }
    // 4. Behind the mode chip or the mode menu's face.
    virtual void modeChipBackground(QPainter& painter, const QRectF& rect) const = 0;
    // 5. The row of level bars, 18 high (bars may stand taller).
    virtual void waveform(QPainter& painter, const QRectF& rect, const std::vector<float>& levels) const = 0;
    QSizeF waveformSize(const std::vector<float>& levels) const;
    // 6. The recording dot.
    virtual void recordingDot(QPainter& painter, const QRectF& rect, bool paused) const = 0;
    virtual QSizeF recordingDotSize() const = 0;
    // 7. The icon of the notice or error card.
    virtual void noticeIcon(QPainter& painter, const QRectF& rect, bool error) const = 0;
    virtual QSizeF noticeIconSize() const = 0;
    // 8. Behind the text that was not inserted.
    virtual void pendingTextBackground(QPainter& painter, const QRectF& rect) const = 0;
    // 9. One titled button of the notice card; the view runs its action.
    virtual void cardButton(
        QPainter& painter, const QRectF& rect, const QString& title, bool prominent, bool pressed) const = 0;
    virtual QSizeF cardButtonSize(const QString& title, bool prominent) const = 0;

    // The style of a setting: pencil, else plain.
    static const PillStyle& forID(PillStyleID id);
};

// The pill's outline: a capsule at any height; a card keeps corners of at
// most 22.
QPainterPath pillShape(const QRectF& rect, bool isCard);

// The pill's background: the scheme's background colour clipped to the
// style's background shape. The outline is drawn over it separately.
void paintPillBackground(QPainter& painter, const PillStyle& style, const QRectF& rect, bool isCard, bool translucent);

} // namespace orvane::overlay
