/*
 * Turns an image id of the form "<symbol>?<colour>" into a tinted QImage. The part before '?'
 * picks the icon through iconOf: "app.icon" gives the application's icon, and any other symbol
 * gives the icon table's bundled picture or theme icon. The part after '?' is a hex colour without
 * '#'. The icon is rendered at the requested size, replaced by a transparent image when nothing
 * renders, and then recoloured unless it is the application's own icon.
 */
#include "kit/quickhost/SymbolImageProvider.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include "kit/settingsui/IconTable.h"

namespace orvane::kit {

namespace {

// The application's own icon, drawn in its colours; none when it has none.
QIcon ownIcon()
{
    const QIcon own = QGuiApplication::windowIcon();
    // An unset window icon falls back to the theme icon named "orvane"; the result is null only if
    // that is missing too.
    return own.isNull() ? QIcon::fromTheme(QStringLiteral("orvane")) : own;
}

QIcon iconOf(const QString& symbol)
{
    if (symbol == QLatin1String("app.icon")) {
        const QIcon own = ownIcon();
        return own.isNull() ? QIcon(QStringLiteral(":/symbols/waveform.svg")) : own;
    }
    // An unknown symbol takes IconTable::fallback; a non-empty bundled path wins over the theme
    // name.
    const SymbolIcon icon = IconTable::icon(symbol.toStdString()).value_or(IconTable::fallback);
    if (!icon.bundled.empty())
        return QIcon(QString::fromUtf8(icon.bundled.data(), static_cast<qsizetype>(icon.bundled.size())));
    return QIcon::fromTheme(QString::fromUtf8(icon.themeName.data(), static_cast<qsizetype>(icon.themeName.size())));
}

} // namespace

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // For "chevron.down?ff0000" the symbol is "chevron.down" and the colour is "ff0000"; without
    // '?' the colour is empty and no tint is applied.
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString symbol = mark < 0 ? id : id.left(mark);
    const QString colour = mark < 0 ? QString() : id.mid(mark + 1);
    // An invalid or empty requested size, such as -1x-1 or 0x0, falls back to 16×16.
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(16, 16);

    QImage image = iconOf(symbol).pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        image = QImage(side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    // ownIcon is asked again so that the waveform substitute for "app.icon" is still tinted, while
    // a real application icon keeps its colours.
    const bool ownColours = symbol == QLatin1String("app.icon") && !ownIcon().isNull();
    if (!ownColours && !colour.isEmpty()) {
        // Symbolic icons are drawn in one colour: keep their shape, take the asked colour.
        QColor tint(QLatin1Char('#') + colour);
        if (tint.isValid()) {
            QPainter painter(&image);
            // SourceIn keeps each pixel's alpha and replaces its colour, so the shape survives and
            // transparent pixels stay transparent; an unparsable colour skips this step.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace orvane::kit
