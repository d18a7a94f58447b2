#pragma once

// The tray icon's pictures, drawn here (a headless or minimal desktop has no
// icon theme): a microphone, a microphone crossed out, a filled circle with a
// waveform while recording, a circle with three dots while busy.

#include <QIcon>
#include <QImage>

#include "app/menu/logic/StatusIcon.h"

namespace orvane::menu {

QImage statusIconImage(StatusIcon icon, int size);
// The icon at the tray's usual sizes.
QIcon statusIconSet(StatusIcon icon);
// A small picture for a menu item's symbol name; a null icon for names without one.
QIcon menuSymbol(const std::string& symbol);

} // namespace orvane::menu
