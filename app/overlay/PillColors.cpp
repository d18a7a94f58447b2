/*
 * Computes the pill's colours from the application palette on every call, so a change of scheme
 * shows at the next paint. A window colour below half lightness counts as dark, and most colours
 * choose between two fixed values on that test. The foreground levels all scale one alpha:
 * secondary is primary at 0.6, so its alpha is 0.85 × 0.6 = 0.51.
 */
#include "app/overlay/PillColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace orvane::overlay::PillColors {

namespace {

// Multiplies the existing alpha instead of replacing it, so quiet() ends at 0.85 × 0.6 × 0.6 ≈
// 0.31.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
    return c;
}

} // namespace

bool darkScheme()
{
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor primary(double opacity)
{
    return withAlpha(darkScheme() ? QColor(255, 255, 255) : QColor(0, 0, 0), opacity * 0.85);
}

QColor background(bool translucent)
{
    return darkScheme() ? QColor::fromRgbF(0.16f, 0.16f, 0.16f, translucent ? 0.9f : 1.0f)
                        : QColor::fromRgbF(1, 1, 1, translucent ? 0.92f : 1.0f);
}

QColor secondary()
{
    return primary(0.6);
}

QColor tertiary()
{
    return primary(0.3);
}

QColor recording()
{
    return QColor::fromRgbF(0.89f, 0.29f, 0.29f, 1.0f);
}

QColor paused()
{
    return secondary();
}

QColor quiet()
{
    return withAlpha(secondary(), 0.6);
}

QColor accent()
{
    QColor c = QGuiApplication::palette().color(QPalette::Highlight);
    // A palette without a valid highlight colour falls back to a fixed blue.
    return c.isValid() ? c : QColor(0, 122, 255);
}

QColor red()
{
    return darkScheme() ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor orange()
{
    return darkScheme() ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor green()
{
    return darkScheme() ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor button(PillGlyph glyph, bool prominent, bool hovered)
{
    switch (buttonTint(glyph, prominent, hovered)) {
    case ButtonTint::accent: return accent();
    case ButtonTint::recording: return recording();
    case ButtonTint::quiet: return quiet();
    }
    // A tint outside the three handled cases gets the quiet colour.
    return quiet();
}

} // namespace orvane::overlay::PillColors
