/*
 * A QML item that parses its stored anchor name and hands the drawing to
 * PillPreviews::paintAnchor; setting a different name repaints it.
 */
#include "app/settings/general/preview/OverlayAnchorPreview.h"

#include "app/settings/general/preview/PillPreviews.h"

namespace orvane::settings {

OverlayAnchorPreview::OverlayAnchorPreview(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // The implicit size is the frame's own size, so an item left at that size draws with no
    // margin.
    setImplicitSize(PillPreviews::anchorFrame.width(), PillPreviews::anchorFrame.height());
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAntialiasing(true);
}

void OverlayAnchorPreview::setAnchor(const QString& anchor)
{
    if (anchor == anchor_)
        return;
    anchor_ = anchor;
    emit anchorChanged();
    update();
}

void OverlayAnchorPreview::paint(QPainter* painter)
{
    const OverlayAnchor anchor = fromStoredName<OverlayAnchor>(anchor_.toStdString()).value_or(OverlayAnchor::caret);
    const QSizeF frame = PillPreviews::anchorFrame;
    // The 150 × 88 frame is centred; in an item 200 wide it starts at x 25.
    PillPreviews::paintAnchor(*painter, anchor, QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2));
}

} // namespace orvane::settings
