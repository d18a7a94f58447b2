/*
 * Implements the plain style with flat fills, thin strokes and symbol images, together with the
 * helpers every style shares: the pill outline path, the background fill and the lookup of a style
 * by setting. Every drawing method saves the painter, turns on antialiasing and restores it, so
 * the caller's painter state is kept. Colours are read from PillColors on each call and so follow
 * the scheme in force at paint time.
 */
#include "app/overlay/PlainPillStyle.h"

#include "app/overlay/PencilPillStyle.h"
#include "app/overlay/PillColors.h"
#include "app/overlay/PillSymbols.h"
#include "app/overlay/logic/OverlayViewRules.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace orvane::overlay {

QPainterPath pillShape(const QRectF& rect, bool isCard)
{
    // The radius comes from OverlayViewRules and depends on the height and on whether the shape is
    // a card.
    double r = OverlayViewRules::pillCornerRadius(rect.height(), isCard);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

QSizeF PillStyle::waveformSize(const std::vector<float>& levels) const
{
    double n = static_cast<double>(levels.size());
    // Bars are 3 wide with gaps of 2, so n bars span 5n − 2: ten levels give 48. An empty list
    // gives 0 instead of −2.
    return {n > 0 ? n * 3 + (n - 1) * 2 : 0, 18};
}

void paintPillBackground(QPainter& painter, const PillStyle& style, const QRectF& rect, bool isCard, bool translucent)
{
    QPainterPath clip = style.backgroundShape(rect, isCard);
    // Winding fill makes overlapping subpaths fill as one area instead of cancelling where they
    // overlap, as they would under the odd-even rule.
    clip.setFillRule(Qt::WindingFill);
    painter.fillPath(clip, PillColors::background(translucent));
}

const PillStyle& PillStyle::forID(PillStyleID id)
{
    // Function-local statics are built on first use and live until exit, so the returned reference
    // stays valid. Any id other than pencil gets the plain style.
    static const PlainPillStyle plain;
    static const PencilPillStyle pencil;
    if (id == PillStyleID::pencil)
        return pencil;
    return plain;
}

void PlainPillStyle::outline(QPainter& p, const QRectF& rect, bool isCard) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(PillColors::primary(0.08), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(pillShape(rect, isCard));
    p.restore();
}

QPainterPath PlainPillStyle::backgroundShape(const QRectF& rect, bool isCard) const
{
    return pillShape(rect, isCard);
}

void PlainPillStyle::buttonFace(QPainter& p, const QRectF& rect, PillGlyph glyph, bool prominent, bool hovered) const
{
    // One tint colours both the symbol and the ring around it. Any glyph other than xmark, pause
    // or play is drawn as a check mark.
    QColor c = PillColors::button(glyph, prominent, hovered);
    using PillSymbols::Symbol;
    Symbol symbol = glyph == PillGlyph::xmark ? Symbol::xmark
        : glyph == PillGlyph::pause           ? Symbol::pauseFill
        : glyph == PillGlyph::play            ? Symbol::playFill
                                              : Symbol::checkmark;
    PillSymbols::draw(p, symbol, rect.center(), 12, c, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1.2));
    // The inset is half the 1.2 pen width, so the ring's stroke stays inside rect.
    p.drawEllipse(rect.adjusted(0.6, 0.6, -0.6, -0.6));
    p.restore();
}

void PlainPillStyle::modeChipBackground(QPainter& p, const QRectF& rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PillColors::primary(0.06));
    double r = rect.height() / 2;
    p.drawRoundedRect(rect, r, r);
    p.restore();
}

void PlainPillStyle::waveform(QPainter& p, const QRectF& rect, const std::vector<float>& levels) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PillColors::accent());
    double x = rect.left();
    for (float level : levels) {
        // Each bar is centred on the rect's middle, so a bar taller than 18 reaches past the rect.
        // The step of 5 matches waveformSize.
        double h = OverlayViewRules::levelBarHeight(level);
        p.drawRoundedRect(QRectF(x, rect.center().y() - h / 2, 3, h), 1.5, 1.5);
        x += 5;
    }
    p.restore();
}

void PlainPillStyle::recordingDot(QPainter& p, const QRectF& rect, bool paused) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paused ? PillColors::paused() : PillColors::recording());
    p.drawEllipse(rect);
    p.restore();
}

QSizeF PlainPillStyle::noticeIconSize() const
{
    // Reports the warning triangle's box at font size 14 for both icons; noticeIcon draws either
    // symbol at that size.
    return PillSymbols::size(PillSymbols::Symbol::warningFill, 14);
}

void PlainPillStyle::noticeIcon(QPainter& p, const QRectF& rect, bool error) const
{
    if (error)
        PillSymbols::draw(p, PillSymbols::Symbol::warningFill, rect.center(), 14, PillColors::red(), false);
    else
        PillSymbols::draw(p, PillSymbols::Symbol::infoCircleFill, rect.center(), 14, PillColors::orange(), false);
}

void PlainPillStyle::pendingTextBackground(QPainter& p, const QRectF& rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PillColors::primary(0.05));
    p.drawRoundedRect(rect, 12, 12);
    p.restore();
}

namespace {

QFont smallControlFont(bool prominent)
{
    // The same font measures and draws a card button's title, so the measured width matches the
    // drawn text.
    QFont f = QGuiApplication::font();
    f.setPixelSize(11);
    f.setWeight(prominent ? QFont::Medium : QFont::Normal);
    return f;
}

} // namespace

QSizeF PlainPillStyle::cardButtonSize(const QString& title, bool prominent) const
{
    QFontMetricsF fm(smallControlFont(prominent));
    // Adds 10 of padding on each side: a title 40 wide gives a 60 × 22 button.
    return {fm.horizontalAdvance(title) + 20, 22};
}

void PlainPillStyle::cardButton(
    QPainter& p, const QRectF& rect, const QString& title, bool prominent, bool pressed) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    double r = rect.height() / 2;
    // The face is inset half a unit so its stroke is not clipped at the edges of rect.
    QRectF face = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (prominent) {
        QColor fill = PillColors::accent();
        if (pressed)
            fill = fill.darker(120);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(face, r, r);
        p.setPen(Qt::white);
    } else {
        p.setPen(QPen(PillColors::primary(0.18), 0.8));
        // A pressed plain button gets a faint primary fill; at rest it is a fixed grey in a dark
        // scheme and white in a light one.
        p.setBrush(pressed ? PillColors::primary(0.12) : (PillColors::darkScheme() ? QColor(80, 80, 80) : Qt::white));
        p.drawRoundedRect(face, r, r);
        p.setPen(PillColors::primary());
    }
    p.setFont(smallControlFont(prominent));
    p.drawText(rect, Qt::AlignCenter, title);
    p.restore();
}

} // namespace orvane::overlay
