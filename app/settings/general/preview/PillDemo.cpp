/*
 * Builds a throwaway overlay model posed mid-recording and an overlay view on it, then paints that
 * widget view into the QML item. Each style change rebuilds both, so nothing is updated in place.
 */
#include "app/settings/general/preview/PillDemo.h"

#include <QPainter>

#include "app/overlay/OverlayView.h"
#include "app/overlay/logic/OverlayModel.h"
#include "core/common/Uuid.h"

namespace orvane::settings {

PillDemo::PillDemo(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    build();
}

PillDemo::~PillDemo() = default;

void PillDemo::setPillStyle(const QString& style)
{
    if (style == pillStyle_)
        return;
    pillStyle_ = style;
    // The rebuild comes before the signal, so a handler that reads the implicit size gets the new
    // pill's size.
    build();
    emit pillStyleChanged();
}

void PillDemo::build()
{
    // A fresh model each time, set up as a recording seven seconds in.
    view_.reset();
    model_ = std::make_unique<overlay::OverlayModel>([] { return 0.0; });
    overlay::OverlayModel& model = *model_;
    model.setPhase(overlay::OverlayModel::Phase::recording);
    const PillStyleID style = pillStyle_ == QLatin1String("pencil") ? PillStyleID::pencil : PillStyleID::plain;
    if (model.style() != style)
        model.setStyle(style);
    model.setElapsed(7);
    const std::vector<overlay::OverlayModel::ModeChoice> choices{
        {Uuid::random(), "Чистый текст"}, {Uuid::random(), "Письмо"}};
    model.setModeChoices(choices);
    model.setCurrentModeID(choices.front().id);
    model.setLevels({0.25f, 0.5f, 0.78f, 0.45f, 0.9f, 0.6f, 0.3f, 0.72f, 0.95f, 0.5f, 0.25f, 0.66f});
    view_ = std::make_unique<overlay::OverlayView>(model);
    view_->setTranslucent(true);
    // The view takes its own size hint, which also becomes the item's implicit size.
    const QSize size = view_->sizeHint();
    view_->resize(size);
    setImplicitSize(size.width(), size.height());
    update();
}

void PillDemo::paint(QPainter* painter)
{
    // Centred in the item, at the pill's own size.
    const QSize size = view_->size();
    const QPoint at(static_cast<int>((width() - size.width()) / 2), static_cast<int>((height() - size.height()) / 2));
    view_->render(painter, at, QRegion(), QWidget::DrawChildren);
}

} // namespace orvane::settings
