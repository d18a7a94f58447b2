/*
 * Hosts the owner's root widget in a layout with no margins and no spacing, so the content fills
 * the view, and reports each layout request to the owner through onSizeChange after Qt has handled
 * it.
 */
#include "kit/panel/ClickThroughHostingView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace orvane::kit {

ClickThroughHostingView::ClickThroughHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , rootView_(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (rootView_)
        layout->addWidget(rootView_);
}

bool ClickThroughHostingView::event(QEvent* event)
{
    const bool sizeAsked = event->type() == QEvent::LayoutRequest;
    const bool handled = QWidget::event(event);
    if (sizeAsked && onSizeChange)
        onSizeChange();
    return handled;
}

} // namespace orvane::kit
