/*
 * Draws the tray's status pictures with QPainter on a transparent image, scaling every coordinate
 * by the image size s so one description serves all sizes. The ink is chosen from the palette.
 * statusIconSet renders each of six sizes separately rather than scaling one image. Two pictures
 * cut shapes out with the Clear composition mode, which relies on the image having an alpha
 * channel. menuSymbol stands apart: it maps menu symbol names to desktop theme icon names.
 */
#include "app/menu/StatusIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <map>
#include <string>

namespace orvane::menu {

namespace {

// A microphone in the unit square scaled to `s`.
void drawMicrophone(QPainter& p, double s, const QColor& ink)
{
    // The body comes first as a filled rounded rectangle without outline, then the cup, stem and
    // base as round-capped strokes of width 0.08 s; at s = 16 that stroke is 1.28 pixels.
    QPen pen(ink, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(s * 0.38, s * 0.12, s * 0.24, s * 0.44), s * 0.12, s * 0.12);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath cup;
    cup.moveTo(s * 0.26, s * 0.42);
    cup.cubicTo(s * 0.26, s * 0.74, s * 0.74, s * 0.74, s * 0.74, s * 0.42);
    p.drawPath(cup);
    p.drawLine(QPointF(s * 0.5, s * 0.66), QPointF(s * 0.5, s * 0.84));
    p.drawLine(QPointF(s * 0.36, s * 0.86), QPointF(s * 0.64, s * 0.86));
}

void draw(QPainter& p, StatusIcon icon, double s, const QColor& ink)
{
    switch (icon) {
    case StatusIcon::idle: drawMicrophone(p, s, ink); break;
    case StatusIcon::problem: {
        drawMicrophone(p, s, ink);
        // The wide transparent stroke in Clear mode erases a band along the diagonal. A narrower
        // ink stroke on the same line then leaves a gap of (0.2 − 0.08) / 2 = 0.06 s on each side
        // of the slash against the microphone.
        QPen cut(Qt::transparent, s * 0.2, Qt::SolidLine, Qt::RoundCap);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(cut);
        p.drawLine(QPointF(s * 0.16, s * 0.14), QPointF(s * 0.84, s * 0.9));
        // Composition is reset so that later drawing blends normally again.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(ink, s * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.16, s * 0.14), QPointF(s * 0.84, s * 0.9));
        break;
    }
    case StatusIcon::recording: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Five bars are cut out of the disc, symmetric about the centre: x runs 0.27, 0.385, 0.5,
        // 0.615 and 0.73 times s. At s = 32 the middle bar is 0.56 × 32 ≈ 17.9 pixels tall,
        // centred at y = 16.
        const double heights[] = {0.18, 0.4, 0.56, 0.4, 0.18};
        for (int i = 0; i < 5; ++i) {
            const double h = heights[i] * s;
            const double x = s * (0.27 + 0.115 * i);
            p.drawRoundedRect(QRectF(x - s * 0.035, s * 0.5 - h / 2, s * 0.07, h), s * 0.035, s * 0.035);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case StatusIcon::busy: {
        p.setPen(QPen(ink, s * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Three dots of radius 0.065 s sit at 0.32, 0.5 and 0.68 of the width, inside the ring.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(s * (0.32 + 0.18 * i), s * 0.5), s * 0.065, s * 0.065);
        break;
    }
    }
}

} // namespace

QColor statusIconInk(const QPalette& palette)
{
    static const QColor light(0xE8, 0xE8, 0xE8);
    static const QColor dark(0x2B, 0x2B, 0x2B);
    // A window colour with lightness below 0.5 counts as dark and gets the light ink; exactly 0.5
    // counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? light : dark;
}

QImage statusIconImage(StatusIcon icon, int size, const QColor& ink)
{
    // Premultiplied ARGB with a transparent fill is needed for the Clear composition mode to leave
    // see-through holes.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, icon, size, ink);
    // The painter is ended before the image is returned, so all drawing on it is finished.
    p.end();
    return image;
}

QIcon statusIconSet(StatusIcon icon, const QColor& ink)
{
    QIcon set;
    // Each size is drawn afresh, so thin strokes stay sharp at 16 pixels instead of being shrunk
    // from a larger image.
    for (int size : {16, 22, 24, 32, 48, 64})
        set.addPixmap(QPixmap::fromImage(statusIconImage(icon, size, ink)));
    return set;
}

QIcon menuSymbol(const std::string& symbol)
{
    // The desktop's icon theme names for the symbols the menu uses.
    static const std::map<std::string, QString> themeNames{
        {"mic", "audio-input-microphone"},
        {"stop.circle", "media-playback-stop"},
        {"exclamationmark.triangle", "dialog-warning"},
        {"cpu", "cpu"},
        {"slider.horizontal.3", "preferences-other"},
        {"character.bubble", "preferences-desktop-locale"},
        {"clock", "document-open-recent"},
        {"doc.on.clipboard", "edit-paste"},
        {"book", "accessories-dictionary"},
        {"waveform.badge.plus", "document-open"},
        {"gearshape", "preferences-system"},
        {"sparkles", "help-about"},
        {"arrow.down.circle", "system-software-update"},
        {"power", "application-exit"},
    };
    // Unknown names give a null icon. A known name also gives a null icon when the current theme
    // lacks that icon.
    const auto found = themeNames.find(symbol);
    return found == themeNames.end() ? QIcon() : QIcon::fromTheme(found->second);
}

} // namespace orvane::menu
