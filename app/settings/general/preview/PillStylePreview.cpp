/*
 * Draws, as a QML item, the miniature pill of the style named in pillStyle. A new name repaints
 * the item. Each paint turns the name into a style and hands a centred frame to the shared preview
 * painter.
 */
#include "app/settings/general/preview/PillStylePreview.h"

#include "app/overlay/PillStyle.h"
#include "app/settings/general/preview/PillPreviews.h"

namespace orvane::settings {

PillStylePreview::PillStylePreview(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(PillPreviews::styleFrame.width(), PillPreviews::styleFrame.height());
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAntialiasing(true);
}

void PillStylePreview::setPillStyle(const QString& style)
{
    if (style == pillStyle_)
        return;
    pillStyle_ = style;
    emit pillStyleChanged();
    update();
}

void PillStylePreview::paint(QPainter* painter)
{
    const PillStyleID id = fromStoredName<PillStyleID>(pillStyle_.toStdString()).value_or(PillStyleID::plain);
    const QSizeF frame = PillPreviews::styleFrame;
    // Centres the fixed 133 × 28 frame in whatever size the item gets; in a 200 × 40 item the
    // frame starts at (33.5, 6).
    const QRectF area((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame.width(), frame.height());
    PillPreviews::paintStyle(*painter, overlay::PillStyle::forID(id), area);
}

} // namespace orvane::settings
