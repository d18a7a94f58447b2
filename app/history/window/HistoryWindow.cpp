/*
 * Holds one history view model built over the root model's store, settings, window UI state and
 * dictation controller. Each opening of the window or the settings page gets a fresh QML screen
 * over that model. The view model reaches the controller only through `ControllerReprocessing`,
 * and reaches the other desktop services through lambdas that capture the `AppModel`. Each screen
 * takes the current time from the main scheduler's clock.
 */
#include "app/history/window/HistoryWindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "app/history/HistoryQueries.h"
#include "app/history/HistoryScreen.h"
#include "app/shell/AppModel.h"
#include "core/diagnostics/Log.h"
#include "core/services/EngineCatalog.h"
#include "kit/quickhost/QuickContent.h"

namespace orvane::history {

// Re-runs through the application's dictation controller.
class HistoryWindow::ControllerReprocessing final : public Reprocessing {
public:
    // Forwards the `Reprocessing` calls to the application's controller; it holds a reference, so
    // the `AppModel` must outlive it.
    explicit ControllerReprocessing(AppModel& app)
        : app_(app)
    {
    }
    // Any controller state other than idle, whether a dictation or a re-run, makes history re-runs
    // wait.
    bool isIdle() const override { return app_.controller().state() == DictationState::idle; }
    void reprocess(const HistoryRecord& record, AudioClip clip, std::optional<std::string> engineID,
        std::optional<Mode> mode, std::function<void()> done) override
    {
        app_.controller().reprocess(record, std::move(clip), std::move(engineID), std::move(mode), false, std::move(done));
    }
    void reprocessText(const HistoryRecord& record, const Mode& mode, std::function<void()> done) override
    {
        app_.controller().reprocessText(record, mode, std::move(done));
    }

private:
    AppModel& app_;
};

HistoryWindow::HistoryWindow(AppModel& app, ClipPlayer& player, Scheduler& main)
    : app_(app)
    , reprocessing_(std::make_unique<ControllerReprocessing>(app))
{
    HistoryStore& store = app.history();
    // The queue is captured by `shared_ptr`, so the posting lambda keeps it alive for as long as
    // the view model holds that lambda.
    std::shared_ptr<AudioQueue> queue = app.controller().deps().historyQueue;
    model_ = std::make_unique<HistoryViewModel>(HistoryServices{
        .store = store,
        .settings = app.settingsStore(),
        .ui = app.ui().history,
        .main = main,
        .reprocessing = *reprocessing_,
        .player = player,
        .historyQueue = [queue](Task task) { queue->async(std::move(task)); },
        .recentCount = recentRecordCount,
        .setRecent = [&app](std::vector<HistoryRecord> records) { app.setRecent(std::move(records)); },
        .observeRecent =
            [&app](std::function<void()> handler) {
                // Turns the app's general field observer into one that fires only for changes to
                // the recent records.
                const auto id = app.addObserver([handler = std::move(handler)](AppModel::Field field) {
                    if (field == AppModel::Field::recent)
                        handler();
                });
                // The returned function unregisters the observer; it captures the app by
                // reference, so it must be called while the `AppModel` still lives.
                return std::function<void()>([&app, id] { app.removeObserver(id); });
            },
        .usableEngines =
            [&app] {
                // Engine ids are gathered in catalog order before filtering.
                std::vector<std::string> catalog;
                for (const EngineInfo& info : EngineCatalog::all())
                    catalog.push_back(info.id);
                return HistoryQueries::usableEngines(catalog, [&app](const std::string& id) {
                    const auto status = app.models().status(id);
                    // An engine whose model is still being prepared counts as usable, along with
                    // fully usable ones.
                    return status.isUsable() || status.kind() == ModelManager::Status::Case::preparing;
                });
            },
        .engineName =
            [&app](const std::string& id) -> std::optional<std::string> {
                if (const EngineInfo* info = app.models().info(id))
                    return info->name;
                return std::nullopt;
            },
        .copyText = [](const std::string& text) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(QString::fromStdString(text));
        },
        .openFolder = [](const std::filesystem::path& folder) {
            // The folder is opened as a local file URL, so the desktop's file handler opens it.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
        },
    });
}

HistoryWindow::~HistoryWindow() = default;

namespace {
const QString viewComponent = QStringLiteral("qrc:/qt/qml/OrvaneHistory/HistoryView.qml");
}

std::unique_ptr<QObject> HistoryWindow::makeScreen()
{
    // The lambda captures the scheduler rather than the view model, and `services()` is reached
    // through `model_`, which lives for this whole object.
    Scheduler* main = &model_->services().main;
    return std::make_unique<HistoryScreen>(*model_, [main] { return main->clock().now(); });
}

settings::PageEntry HistoryWindow::settingsPage()
{
    // Each showing of the page calls `makeScreen` through `this`, so the page entry is valid only
    // while this window object exists.
    return {QUrl(viewComponent), [this](settings::PageServices&) { return makeScreen(); }};
}

std::unique_ptr<QWidget> HistoryWindow::makeContent()
{
    std::unique_ptr<QObject> screen = makeScreen();
    kit::QuickContent content = kit::makeQuickContent(
        QUrl(viewComponent), {{QStringLiteral("viewModel"), QVariant::fromValue(screen.get())}});
    // On failure the QML errors are logged, the screen is freed when `screen` goes out of scope,
    // and the caller receives `nullptr`.
    if (!content.widget) {
        Log::warn("Окно истории не загрузилось: " + content.errors.toStdString());
        return nullptr;
    }
    // Made for this opening: the widget owns it (and its list) from here on.
    screen.release()->setParent(content.widget.get());
    return std::move(content.widget);
}

} // namespace orvane::history
