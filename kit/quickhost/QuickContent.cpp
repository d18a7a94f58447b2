#include "kit/quickhost/QuickContent.h"

#include <QEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/diagnostics/Log.h"
#include "kit/quickhost/QuickSetup.h"

namespace orvane::kit {

namespace {

QString describe(const QList<QQmlError>& errors)
{
    QString text;
    for (const QQmlError& error : errors)
        text += error.toString() + QLatin1Char('\n');
    return text;
}

// Keeps the widget's offscreen Qt Quick window at the widget's place on the
// screen. The widget moves it only when the widget itself moves inside its
// window; a move of the whole window (the window manager framing it, the
// user dragging it) left it behind, and everything that reads positions
// from the Qt Quick scene (the extents a screen reader highlights and
// clicks, pop-ups) pointed beside what is drawn.
class ScreenPlaceFollower final : public QObject {
public:
    explicit ScreenPlaceFollower(QQuickWidget& widget)
        : QObject(&widget)
        , widget_(widget)
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::ParentChange:
            if (watched == &widget_)
                watchWindow();
            follow();
            break;
        case QEvent::Move:
            follow();
            break;
        default: break;
        }
        return false;
    }

private:
    void watchWindow()
    {
        QWidget* top = widget_.window();
        if (top == window_)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = top;
        if (top != &widget_)
            top->installEventFilter(this);
    }
    void follow()
    {
        QQuickWindow* scene = widget_.quickWindow();
        if (!scene)
            return;
        const QPoint place = widget_.mapToGlobal(QPoint(0, 0));
        if (scene->position() != place)
            scene->setPosition(place);
    }

    QQuickWidget& widget_;
    QPointer<QWidget> window_;
};

} // namespace

QuickContent makeQuickContent(const QUrl& component, const QVariantMap& properties)
{
    QuickSetup::prepare();
    QuickContent content;
    content.widget = std::make_unique<QQuickWidget>();
    QQuickWidget& widget = *content.widget;
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    new ScreenPlaceFollower(widget);
    QuickSetup::followPalette(*widget.quickWindow());
    QuickSetup::prepareEngine(*widget.engine());

    auto* maker = new QQmlComponent(widget.engine(), component, QQmlComponent::PreferSynchronous, &widget);
    QObject* root = maker->isReady() ? maker->createWithInitialProperties(properties) : nullptr;
    if (!root) {
        content.errors = describe(maker->errors());
        if (content.errors.isEmpty())
            content.errors = QStringLiteral("%1: not created").arg(component.toString());
        Log::warn("Окно не построено: " + content.errors.toStdString());
        return content;
    }
    widget.setContent(component, maker, root);
    return content;
}

} // namespace orvane::kit
