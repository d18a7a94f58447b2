#pragma once

// The colours both pill styles share, read from the application palette on
// use so that a light or dark scheme is followed.

#include "app/overlay/logic/PillTypes.h"

#include <QColor>

namespace orvane::overlay::PillColors {

// The red of a running recording: sRGB 0.89, 0.29, 0.29.
QColor recording();
// The secondary foreground (the paused dot).
QColor paused();
// The secondary foreground at 0.6: resting buttons and pencil backgrounds.
QColor quiet();
QColor accent();

// Foreground levels of the current scheme.
QColor primary(double opacity = 1.0);
QColor secondary();
QColor tertiary();
bool darkScheme();
// Behind the pill's content: white in a light scheme, near black in a dark
// one; a translucent window lets a little of the desktop through.
QColor background(bool translucent);

// Standard system colours.
QColor red();
QColor orange();
QColor green();

// The colour of a round button's face.
QColor button(PillGlyph glyph, bool prominent, bool hovered);

} // namespace orvane::overlay::PillColors
