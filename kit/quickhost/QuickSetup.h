#pragma once

// What every Qt Quick window of the application needs once per process,
// before its first window: the software renderer (a form or a list needs no
// GPU, and the GL driver would stay mapped in the process for good), the
// Fusion controls following the application palette, an icon theme, and Qt's
// own texts and formats in Russian whatever the system language.

#include <QPalette>

class QQmlEngine;
class QQuickWindow;

namespace orvane::kit::QuickSetup {

// Idempotent; call once the application object exists, before the first
// window or dialog is made.
void prepare();
// Prepares a new engine: the import path of the compiled modules and the
// "symbol" and "icon" image providers.
void prepareEngine(QQmlEngine& engine);
// The dark palette the windows use with --dark (and the snapshots).
QPalette darkPalette();
// Puts the dark palette (or the style's own) on the whole application: the
// colours of open windows follow; what the style draws itself follows in the
// windows made afterwards (`followPalette`).
void useDarkPalette(bool dark);
// Gives a new window's Qt Quick content the dark palette while it is in use.
// The style's controls take their palette from the platform theme, not from
// the application's, so what the style draws itself (menus, buttons,
// tooltips) turns dark only through the window's own palette.
void followPalette(QQuickWindow& window);

} // namespace orvane::kit::QuickSetup
