#pragma once

// What every Qt Quick window of the application needs once per process,
// before its first window: the software renderer (a form or a list needs no
// GPU, and the GL driver would stay mapped in the process for good), the
// Fusion controls following the application palette, an icon theme, and Qt's
// own texts and formats in Russian whatever the system language.

#include <QPalette>

class QQmlEngine;

namespace orvane::kit::QuickSetup {

// Idempotent; call once the application object exists, before the first
// window or dialog is made.
void prepare();
// Prepares a new engine: the import path of the compiled modules and the
// "symbol" and "icon" image providers.
void prepareEngine(QQmlEngine& engine);
// The dark palette the windows use with --dark (and the snapshots).
QPalette darkPalette();
// Puts the dark palette (or the style's own) on the whole application; open
// windows follow.
void useDarkPalette(bool dark);

} // namespace orvane::kit::QuickSetup
