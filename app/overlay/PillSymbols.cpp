/*
 * Draws each symbol from lines, ellipses and closed paths inside a box sized from the font size
 * and centred on the given point. size() and draw() share that box, so a caller can lay out with
 * size() and then draw into the same space. Stroke widths also scale with the font size, so a
 * symbol keeps its proportions at any size.
 */
#include "app/overlay/PillSymbols.h"

#include <QPainterPath>

namespace orvane::overlay::PillSymbols {

// Example: at font size 14 the warning triangle's box is 16.8 × 14.7, and the cross, pause, play
// and check marks share the default 11.9 × 11.9 box.
QSizeF size(Symbol symbol, double s)
{
    switch (symbol) {
    case Symbol::checkmarkCircleFill:
    case Symbol::infoCircleFill: return {s * 1.1, s * 1.1};
    case Symbol::warningFill: return {s * 1.2, s * 1.05};
    case Symbol::chevronDown: return {s * 1.1, s * 0.7};
    default: return {s * 0.85, s * 0.85};
    }
}

void draw(QPainter& p, Symbol symbol, QPointF c, double s, const QColor& colour, bool bold)
{
    // Saving and restoring keeps the pens, brushes and render hint set below out of the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF box = size(symbol, s);
    QRectF r(c.x() - box.width() / 2, c.y() - box.height() / 2, box.width(), box.height());
    // The stroke shared by the cross and the plain check mark: bold raises it from 12% to 16% of
    // the font size, 1.92 at size 12.
    QPen pen(colour, s * (bold ? 0.16 : 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Marks drawn over a filled circle or triangle use white, whatever colour the fill is.
    const QColor inner = Qt::white;
    switch (symbol) {
    case Symbol::xmark: {
        p.setPen(pen);
        // Each arm reaches 0.42 of the box width from the centre; at size 12 the box is 10.2 wide,
        // so d ≈ 4.28.
        double d = box.width() * 0.42;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
        break;
    }
    case Symbol::pauseFill: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Each bar is 0.3 of the box width; the left bar spans from 1.25 to 0.25 bar widths left
        // of centre and the right bar mirrors it, leaving a gap of half a bar width around the
        // centre.
        double w = box.width() * 0.3;
        double h = box.height();
        p.drawRoundedRect(QRectF(c.x() - w * 1.25, c.y() - h / 2, w, h), w * 0.3, w * 0.3);
        p.drawRoundedRect(QRectF(c.x() + w * 0.25, c.y() - h / 2, w, h), w * 0.3, w * 0.3);
        break;
    }
    case Symbol::playFill: {
        // A thin pen in the fill colour rounds the triangle's corners.
        p.setPen(QPen(colour, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        QPainterPath tri;
        // The left edge sits 12% of the box width in from the left so the triangle looks centred.
        tri.moveTo(r.left() + box.width() * 0.12, r.top());
        tri.lineTo(r.right(), c.y());
        tri.lineTo(r.left() + box.width() * 0.12, r.bottom());
        tri.closeSubpath();
        p.drawPath(tri);
        break;
    }
    case Symbol::checkmark: {
        p.setPen(pen);
        QPainterPath m;
        m.moveTo(r.left(), c.y() + box.height() * 0.05);
        m.lineTo(r.left() + box.width() * 0.36, r.bottom() - box.height() * 0.05);
        m.lineTo(r.right(), r.top() + box.height() * 0.05);
        p.drawPath(m);
        break;
    }
    case Symbol::checkmarkCircleFill: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r);
        QPainterPath m;
        m.moveTo(c.x() - r.width() * 0.24, c.y() + r.height() * 0.02);
        m.lineTo(c.x() - r.width() * 0.06, c.y() + r.height() * 0.2);
        m.lineTo(c.x() + r.width() * 0.25, c.y() - r.height() * 0.2);
        // The brush is cleared after the circle's fill so the open check path is only stroked, not
        // filled.
        p.setPen(QPen(inner, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(m);
        break;
    }
    case Symbol::warningFill: {
        p.setPen(QPen(colour, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        QPainterPath tri;
        tri.moveTo(c.x(), r.top());
        tri.lineTo(r.right(), r.bottom());
        tri.lineTo(r.left(), r.bottom());
        tri.closeSubpath();
        p.drawPath(tri);
        // The exclamation mark: a stroke from 35% to 65% of the height and, with the round cap, a
        // round dot at 83%.
        p.setPen(QPen(inner, s * 0.13, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x(), r.top() + r.height() * 0.35), QPointF(c.x(), r.top() + r.height() * 0.65));
        p.drawPoint(QPointF(c.x(), r.top() + r.height() * 0.83));
        break;
    }
    case Symbol::infoCircleFill: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r);
        p.setPen(QPen(inner, s * 0.13, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x(), c.y() - r.height() * 0.02), QPointF(c.x(), c.y() + r.height() * 0.25));
        p.drawPoint(QPointF(c.x(), c.y() - r.height() * 0.25));
        break;
    }
    case Symbol::chevronDown: {
        // The chevron has its own heavier strokes: 20% of the font size when bold, 14% otherwise.
        p.setPen(QPen(colour, s * (bold ? 0.2 : 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath m;
        m.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.2);
        m.lineTo(c.x(), r.bottom() - r.height() * 0.2);
        m.lineTo(r.right() - r.width() * 0.15, r.top() + r.height() * 0.2);
        p.drawPath(m);
        break;
    }
    }
    p.restore();
}

} // namespace orvane::overlay::PillSymbols
