/*
 * Resolves an image id to a picture: a leading '/' is read as a file path, anything else as a
 * theme icon name.
 */
#include "kit/quickhost/ThemeIconProvider.h"

#include <QIcon>

namespace orvane::kit {

ThemeIconProvider::ThemeIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ThemeIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(32, 32);
    const QIcon icon = id.startsWith(QLatin1Char('/')) ? QIcon(id) : QIcon::fromTheme(id);
    QImage image = icon.pixmap(side).toImage();
    if (image.isNull()) {
        image = QImage(side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace orvane::kit
