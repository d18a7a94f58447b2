#include "app/onboarding/OnboardingWindow.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include "app/onboarding/OnboardingViewModel.h"
#include "app/settings/general/preview/PillPreviewTypes.h"
#include "kit/quickhost/QuickContent.h"

namespace orvane::OnboardingWindow {

std::unique_ptr<QWidget> makeContent(AppModel& app, std::function<void()> close)
{
    // "Готово" is pressed inside the window's own QML: the window goes only
    // after that event has been handled.
    auto finished = [close = std::move(close)] {
        QMetaObject::invokeMethod(
            qApp, [close] { close(); }, Qt::QueuedConnection);
    };
    settings::usePillPreviewTypes();
    auto viewModel = std::make_unique<OnboardingViewModel>(app, std::move(finished));
    kit::QuickContent content = kit::makeQuickContent(QUrl(QStringLiteral("qrc:/qt/qml/OrvaneOnboarding/OnboardingView.qml")),
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel.get()))}});
    // The widget owns the view-model from here on: it goes with the window.
    viewModel.release()->setParent(content.widget.get());
    return std::move(content.widget);
}

} // namespace orvane::OnboardingWindow
