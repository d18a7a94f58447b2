#include "kit/quickhost/QuickContent.h"

#include <QQmlComponent>
#include <QQmlEngine>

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

} // namespace

QuickContent makeQuickContent(const QUrl& component, const QVariantMap& properties)
{
    QuickSetup::prepare();
    QuickContent content;
    content.widget = std::make_unique<QQuickWidget>();
    QQuickWidget& widget = *content.widget;
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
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
