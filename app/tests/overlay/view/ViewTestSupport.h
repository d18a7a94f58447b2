#pragma once

// One off-screen Qt application for the view tests, and pictures of what the
// tests draw.

#include <QApplication>
#include <QImage>
#include <QString>

namespace orvane::overlay::testing {

// Creates the application on first use (off screen unless a display is given).
QApplication& application();

// Saves a picture under the build folder's artefacts/ and returns its path.
QString saveArtefact(const QImage& image, const QString& name);

} // namespace orvane::overlay::testing
