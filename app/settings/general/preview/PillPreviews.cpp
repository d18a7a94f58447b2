/*
 * Lays out and paints two preview pictures: a full pill style scaled into a frame, and the small
 * anchor scene. The layout functions only compute rectangles, and the paint functions then draw
 * them in order. Both paint functions save and restore the painter, so callers keep their state.
 */
#include "app/settings/general/preview/PillPreviews.h"

#include "app/overlay/PillColors.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace orvane::settings::PillPreviews {

namespace {

using overlay::PillColors::accent;
using overlay::PillColors::primary;

constexpr double rowSpacing = 8;
constexpr double leadingPadding = 12;
constexpr double trailingPadding = 6;
constexpr double verticalPadding = 6;

std::vector<float> levels()
{
    return {previewLevels.begin(), previewLevels.end()};
}

// Places a part at x and centres it vertically in the row: a part 10 tall in a row 20 tall
// starting at 6 lands at y 11.
QRectF centredAt(double x, double rowTop, double rowHeight, QSizeF size)
{
    return {x, rowTop + (rowHeight - size.height()) / 2, size.width(), size.height()};
}

} // namespace

// Places the parts in one row as tall as the tallest part; the pill is that row plus 6 above and 6
// below, at the fixed stylePillWidth.
StyleLayout styleLayout(const overlay::PillStyle& style)
{
    const QSizeF dot = style.recordingDotSize();
    const QSizeF wave = style.waveformSize(levels());
    const QSizeF button = style.buttonFaceSize();
    const double rowHeight = std::max({dot.height(), wave.height(), button.height()});
    const double top = verticalPadding;

    StyleLayout layout;
    layout.pill = QRectF(0, 0, stylePillWidth, rowHeight + 2 * verticalPadding);
    layout.dot = centredAt(leadingPadding, top, rowHeight, dot);
    layout.waveform = centredAt(layout.dot.right() + rowSpacing, top, rowHeight, wave);
    // The flexible space pushes the two buttons to the trailing edge.
    const double confirmLeft = stylePillWidth - trailingPadding - button.width();
    layout.confirmButton = centredAt(confirmLeft, top, rowHeight, button);
    // The pause button sits left of the confirm button, with a spacing of 8 between them.
    layout.pauseButton = centredAt(confirmLeft - rowSpacing - button.width(), top, rowHeight, button);
    return layout;
}

void paintStyle(QPainter& painter, const overlay::PillStyle& style, const QRectF& frame)
{
    const StyleLayout layout = styleLayout(style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the pill's centre onto the frame's centre, with the scale applied around it; the three
    // steps must stay in this order.
    painter.translate(frame.center());
    painter.scale(styleScale, styleScale);
    painter.translate(-layout.pill.center());

    // Drawn back to front: the background comes first and the outline last, over the buttons.
    overlay::paintPillBackground(painter, style, layout.pill, false, false);
    style.recordingDot(painter, layout.dot, false);
    style.waveform(painter, layout.waveform, levels());
    style.buttonFace(painter, layout.pauseButton, overlay::PillGlyph::pause, false, false);
    style.buttonFace(painter, layout.confirmButton, overlay::PillGlyph::checkmark, true, false);
    style.outline(painter, layout.pill, false);
    painter.restore();
}

std::vector<QRectF> anchorTextLines()
{
    std::vector<QRectF> lines;
    // Three bars 5 tall with gaps of 6, at tops 34, 45 and 56 and widths 93.5, 66 and 82.5.
    double top = 34;
    for (double fraction : {0.85, 0.6, 0.75}) {
        lines.emplace_back(18, top, fraction * 110, 5);
        top += 5 + 6;
    }
    return lines;
}

AnchorLayout anchorLayout(OverlayAnchor anchor)
{
    AnchorLayout layout;
    // Only the caret case sets a caret and only the mouse case sets a pointer; the other cases
    // leave them empty.
    switch (anchor) {
    case OverlayAnchor::caret:
        // The caret spans y 41.5 to 51.5, across the second text line at 45 to 50; the mini pill's
        // top is at 24.
        layout.caret = QRectF(84, 41.5, 1.5, 10);
        layout.miniPill = QRectF(QPointF(67, 24), miniPill);
        break;
    case OverlayAnchor::mouse:
        layout.miniPill = QRectF(QPointF(86, 36), miniPill);
        layout.pointer = QPointF(104, 50);
        break;
    case OverlayAnchor::bottomCenter:
        // Centred horizontally, with its bottom 10 above the frame's bottom edge.
        layout.miniPill = QRectF(QPointF((anchorFrame.width() - miniPill.width()) / 2,
                                     anchorFrame.height() - 10 - miniPill.height()),
            miniPill);
        break;
    }
    return layout;
}

namespace {

// Draws with the caller's pen, which paintAnchor has set to none. Five bars 1.5 wide with gaps of
// 2 make a row 15.5 wide, centred in the pill.
void paintMiniPill(QPainter& painter, const QRectF& rect)
{
    const double radius = rect.height() / 2;
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.8f));
    painter.drawRoundedRect(rect, radius, radius);
    const double heights[] = {3, 6, 4, 7, 3};
    const double barWidth = 1.5;
    const double rowWidth = 5 * barWidth + 4 * 2;
    double x = rect.center().x() - rowWidth / 2;
    painter.setBrush(Qt::white);
    for (double h : heights) {
        painter.drawRoundedRect(QRectF(x, rect.center().y() - h / 2, barWidth, h), barWidth / 2, barWidth / 2);
        x += barWidth + 2;
    }
}

// The pointer arrow, 13 points tall, its tip at `tip`.
void paintPointer(QPainter& painter, QPointF tip)
{
    const QPolygonF arrow{{tip + QPointF(1, 0), tip + QPointF(1, 12), tip + QPointF(4, 9.2), tip + QPointF(6.2, 13),
        tip + QPointF(8, 12.2), tip + QPointF(5.9, 8.5), tip + QPointF(9.6, 8.5)}};
    painter.setBrush(primary());
    painter.setPen(QPen(overlay::PillColors::darkScheme() ? Qt::black : Qt::white, 1));
    painter.drawPolygon(arrow);
    // Leaves the pen empty again, as paintAnchor had set it.
    painter.setPen(Qt::NoPen);
}

} // namespace

void paintAnchor(QPainter& painter, OverlayAnchor anchor, QPointF origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary(0.12));
    for (const QRectF& line : anchorTextLines())
        painter.drawRoundedRect(line, line.height() / 2, line.height() / 2);

    const AnchorLayout layout = anchorLayout(anchor);
    if (layout.caret) {
        painter.setBrush(accent());
        painter.drawRect(*layout.caret);
    }
    paintMiniPill(painter, layout.miniPill);
    // The pointer is painted last, so it lies over everything drawn before it.
    if (layout.pointer)
        paintPointer(painter, *layout.pointer);
    painter.restore();
}

} // namespace orvane::settings::PillPreviews
