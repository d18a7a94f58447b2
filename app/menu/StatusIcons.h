#pragma once

// The tray icon's pictures, drawn here (a headless or minimal desktop has no
// icon theme): a microphone, a microphone crossed out, a filled circle with a
// waveform while recording, a circle with three dots while busy.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>

#include "app/menu/logic/StatusIcon.h"

namespace orvane::menu {

// The ink the icon is drawn with: light on a dark panel, dark on a light one.
// The panel follows the desktop's theme: its window colour decides.
QColor statusIconInk(const QPalette& palette);
QImage statusIconImage(StatusIcon icon, int size, const QColor& ink);
// The icon at the tray's usual sizes.
QIcon statusIconSet(StatusIcon icon, const QColor& ink);
// A small picture for a menu item's symbol name; a null icon for names without one.
QIcon menuSymbol(const std::string& symbol);

} // namespace orvane::menu
