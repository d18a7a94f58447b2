#pragma once

// Serves "image://symbol/<symbol>?<rrggbb>": the symbol's icon from the icon
// table (theme icon or bundled picture) drawn in that colour, at the size
// asked for. "app.icon" is the application's own icon in its colours (a
// waveform in the asked colour when it has none).

#include <QQuickImageProvider>

namespace orvane::kit {

class SymbolImageProvider final : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace orvane::kit
