#include "app/settings/window/SettingsWindowContent.h"

#include <QEvent>

#include "app/settings/pages/PageRegistry.h"
#include "app/settings/shell/SettingsViewModel.h"
#include "core/diagnostics/Log.h"
#include "kit/quickhost/QuickContent.h"

namespace orvane::settings {

namespace {

// Keeps the window's title on the section shown (or the search) from the
// moment the content is shown in its window, and logs its first frame.
class TitleFollower final : public QObject {
public:
    TitleFollower(QWidget* content, SettingsViewModel* model)
        : QObject(content)
        , content_(content)
        , model_(model)
    {
        content->installEventFilter(this);
        connect(model, &SettingsViewModel::stateChanged, this, &TitleFollower::apply);
        connect(model, &SettingsViewModel::currentChanged, this, &TitleFollower::apply);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            apply();
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            Log::info("Окно настроек: первый кадр");
        }
        return false;
    }

private:
    void apply()
    {
        if (content_->isVisible())
            content_->window()->setWindowTitle(model_->windowTitle());
    }

    QWidget* content_;
    SettingsViewModel* model_;
    bool painted_ = false;
};

} // namespace

const PageRegistry& builtInPages()
{
    static const PageRegistry pages = [] {
        PageRegistry registry;
        registerAllPages(registry);
        return registry;
    }();
    return pages;
}

std::unique_ptr<QWidget> makeSettingsWindowContent(AppModel& app, const PageRegistry& pages)
{
    auto model = std::make_unique<SettingsViewModel>(app, pages);
    kit::QuickContent content = kit::makeQuickContent(
        QUrl(QStringLiteral("qrc:/qt/qml/OrvaneSettings/SettingsView.qml")), {{"viewModel", QVariant::fromValue(model.get())}});
    QWidget* widget = content.widget.get();
    // The view-model lives as long as the widget that shows it.
    SettingsViewModel* owned = model.release();
    owned->setParent(widget);
    new TitleFollower(widget, owned);
    return std::move(content.widget);
}

} // namespace orvane::settings
