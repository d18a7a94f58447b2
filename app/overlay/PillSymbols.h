#pragma once

// The small symbol images of the pill, drawn as paths: a cross, pause bars, a
// play triangle, a check mark, a filled circle with a check, a warning
// triangle, an information circle and a downward chevron. `size` is the font
// size the symbol stands beside.

#include <QColor>
#include <QPainter>
#include <QSizeF>

namespace orvane::overlay::PillSymbols {

enum class Symbol {
    xmark,
    pauseFill,
    playFill,
    checkmark,
    checkmarkCircleFill,
    warningFill,
    infoCircleFill,
    chevronDown
};

// The symbol's box for a font size.
QSizeF size(Symbol symbol, double fontSize);

// Draws the symbol centred at `centre`.
void draw(QPainter& painter, Symbol symbol, QPointF centre, double fontSize, const QColor& colour, bool bold);

} // namespace orvane::overlay::PillSymbols
