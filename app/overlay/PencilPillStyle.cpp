/*
 * Draws each pill element as pencil ink. Every element is a PencilShape: a seed, a flag for
 * whether the shared cache may hold it, and a function that gives the marks for a rectangle at the
 * origin. fillPencil turns the shape into a path at the origin, moves it into place and fills it
 * in a colour from PillColors. The colour depends on state such as paused, error, prominent or
 * hovered. The background is a plain rounded rectangle, not ink. cardButtonSize and cardButton use
 * the same label font, so the measured size matches the drawn title.
 */
#include "app/overlay/PencilPillStyle.h"

#include "app/overlay/PillColors.h"
#include "app/overlay/logic/OverlayViewRules.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace orvane::overlay {

// The path is worked out for a rectangle of the same size at the origin and then translated. A
// 40×22 shape therefore gives the same marks, and the same cache key, wherever it is placed.
void fillPencil(QPainter& p, const PencilShape& shape, const QRectF& rect, const QColor& colour)
{
    QPainterPath path = shape.path(QRectF(0, 0, rect.width(), rect.height()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

PencilShape PencilPillStyle::outlineShape(bool isCard)
{
    // The card flag is captured in the marks function, so card and pill outlines get different
    // marks under the same seed.
    return {PencilSeed::outline, true, [isCard](const Rect& r) { return PencilMarks::outline(r, isCard); }};
}

PencilShape PencilPillStyle::levelBarShape(std::size_t index)
{
    // Passes false for caching, so each bar's ink is worked out again on every draw. The seed
    // comes from the bar's index, so neighbouring bars get different marks.
    return {PencilSeed::levelBar(index), false, [](const Rect& r) { return PencilMarks::levelBar(r); }};
}

PencilShape PencilPillStyle::cardButtonShape(const QString& title, bool prominent)
{
    // The seed comes from the title text, so each distinct title gets its own marks.
    return {PencilSeed::cardButton(title.toStdString()), true,
        [prominent](const Rect& r) { return PencilMarks::cardButton(r, prominent); }};
}

void PencilPillStyle::outline(QPainter& p, const QRectF& rect, bool isCard) const
{
    fillPencil(p, outlineShape(isCard), rect, PillColors::primary());
}

QPainterPath PencilPillStyle::backgroundShape(const QRectF& rect, bool isCard) const
{
    // Inset by 1.672 on every side, with the radius at half the height. A 40-high pill gives an
    // inner height of 36.656 and a radius of 18.328. For a card the radius is capped at 22, so a
    // 100-high card keeps corners of radius 22.
    QRectF r = rect.adjusted(1.672, 1.672, -1.672, -1.672);
    double radius = r.height() / 2;
    if (isCard)
        radius = std::min(radius, 22.0);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void PencilPillStyle::buttonFace(QPainter& p, const QRectF& rect, PillGlyph glyph, bool prominent, bool hovered) const
{
    QColor c = PillColors::button(glyph, prominent, hovered);
    // The face is always 26×26, centred on the given rectangle whatever its size. The ring and
    // then the glyph are filled over it in the same colour.
    QRectF face(rect.center().x() - 13, rect.center().y() - 13, 26, 26);
    fillPencil(
        p, {PencilSeed::buttonRing(glyph), true, [](const Rect& r) { return PencilMarks::buttonRing(r); }}, face, c);
    fillPencil(p,
        {PencilSeed::buttonGlyph(glyph), true, [glyph](const Rect& r) { return PencilMarks::buttonGlyph(r, glyph); }},
        face, c);
}

void PencilPillStyle::modeChipBackground(QPainter& p, const QRectF& rect) const
{
    PencilShape chip{PencilSeed::modeChip, true, [](const Rect& r) { return PencilMarks::modeChip(r); }};
    // The underline stands just below the chip: draw from the chip's own
    // rectangle without clipping.
    QPainterPath path = chip.path(QRectF(0, 0, rect.width(), rect.height()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(PillColors::quiet());
    p.drawPath(path);
    p.restore();
}

void PencilPillStyle::waveform(QPainter& p, const QRectF& rect, const std::vector<float>& levels) const
{
    double x = rect.left();
    // Bars are 3 wide and start every 5 px from the left edge. Each is centred vertically and its
    // height comes from its level, so 10 levels span 48 px.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        double h = OverlayViewRules::levelBarHeight(levels[i]);
        fillPencil(p, levelBarShape(i), QRectF(x, rect.center().y() - h / 2, 3, h), PillColors::accent());
        x += 5;
    }
}

void PencilPillStyle::recordingDot(QPainter& p, const QRectF& rect, bool paused) const
{
    fillPencil(p, {PencilSeed::recordingDot, true, [](const Rect& r) { return PencilMarks::recordingDot(r); }}, rect,
        paused ? PillColors::paused() : PillColors::recording());
}

void PencilPillStyle::noticeIcon(QPainter& p, const QRectF& rect, bool error) const
{
    fillPencil(p, {PencilSeed::noticeIcon, true, [error](const Rect& r) { return PencilMarks::noticeIcon(r, error); }},
        rect, error ? PillColors::red() : PillColors::orange());
}

void PencilPillStyle::pendingTextBackground(QPainter& p, const QRectF& rect) const
{
    fillPencil(p, {PencilSeed::pendingText, true, [](const Rect& r) { return PencilMarks::pendingText(r); }}, rect,
        PillColors::quiet());
}

namespace {

QFont labelFont(bool prominent)
{
    // Labels are 12 px, medium weight when prominent and normal otherwise, for both measuring and
    // drawing.
    QFont f = QGuiApplication::font();
    f.setPixelSize(12);
    f.setWeight(prominent ? QFont::Medium : QFont::Normal);
    return f;
}

} // namespace

QSizeF PencilPillStyle::cardButtonSize(const QString& title, bool prominent) const
{
    QFontMetricsF fm(labelFont(prominent));
    // Adds 10 px on each side, matching the inset cardButton uses for the title. The height is
    // always 22.
    return {fm.horizontalAdvance(title) + 20, 22};
}

void PencilPillStyle::cardButton(
    QPainter& p, const QRectF& rect, const QString& title, bool prominent, bool pressed) const
{
    p.save();
    // A pressed button is drawn at 55% of the current opacity. save/restore keep the change from
    // reaching later items.
    p.setOpacity(p.opacity() * (pressed ? 0.55 : 1.0));
    fillPencil(p, cardButtonShape(title, prominent), rect, prominent ? PillColors::accent() : PillColors::quiet());
    p.setFont(labelFont(prominent));
    p.setPen(prominent ? PillColors::accent() : PillColors::primary());
    p.drawText(rect.adjusted(10, 0, -10, 0), Qt::AlignCenter, title);
    p.restore();
}

} // namespace orvane::overlay
