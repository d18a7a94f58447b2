#pragma once

// Serves "image://icon/<name>": an icon of the icon theme by its name, or the
// picture at an absolute path (what a desktop entry's Icon= holds), at the
// size asked for; transparent when there is none.

#include <QQuickImageProvider>

namespace orvane::kit {

class ThemeIconProvider final : public QQuickImageProvider {
public:
    ThemeIconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace orvane::kit
