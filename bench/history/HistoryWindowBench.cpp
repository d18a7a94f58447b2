// The history window over 50,000 stored records, loaded for real offscreen
// with the software renderer: opening to the first frame (the newest records
// shown) and to the whole history read, a search keystroke to the updated
// list drawn, and the process's resident memory before, while open and after
// closing.

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/history/HistoryScreen.h"
#include "app/history/HistoryViewModel.h"
#include "bench/BenchHistory.h"
#include "bench/ProcessUsage.h"
#include "core/common/Dates.h"
#include "core/common/SerialQueue.h"
#include "kit/common/QtScheduler.h"
#include "kit/quickhost/QuickContent.h"

using namespace orvane;

namespace {

class NoReprocessing final : public history::Reprocessing {
public:
    bool isIdle() const override { return true; }
    void reprocess(const HistoryRecord&, AudioClip, std::optional<std::string>, std::optional<Mode>,
        std::function<void()> done) override
    {
        done();
    }
    void reprocessText(const HistoryRecord&, const Mode&, std::function<void()> done) override { done(); }
};

class NoPlayer final : public ClipPlayer {
public:
    void play(std::vector<float>, double) override {}
    void stop() override {}
};

// A store of 50,000 records and the window's long-lived parts over it.
class Fixture {
public:
    Fixture()
    {
        folder = bench::newBenchFolder();
        bench::writeBenchHistory(folder, {.alternatingModes = true, .withAudioFile = false}, 7, Dates::now());
        store = std::make_unique<HistoryStore>(folder);
        store->count();
        store->matching("x"); // indexed here, as at the application's start
        model = std::make_unique<history::HistoryViewModel>(history::HistoryServices{
            .store = *store,
            .settings = settings,
            .ui = ui,
            .main = main,
            .reprocessing = reprocessing,
            .player = player,
            .historyQueue = [this](Task task) { queue.post(std::move(task)); },
        });
    }
    ~Fixture()
    {
        queue.sync([] {});
        model.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::unique_ptr<HistoryStore> store;
    DefaultsStore defaults;
    kit::QtScheduler main;
    SettingsStore settings{defaults, main};
    ui::HistoryUIState ui;
    NoReprocessing reprocessing;
    NoPlayer player;
    SerialQueue queue{"orvane.history"};
    std::unique_ptr<history::HistoryViewModel> model;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The window's content as the application makes it.
struct OpenWindow {
    std::unique_ptr<QWidget> widget;
    history::HistoryScreen* screen = nullptr;
};

OpenWindow open(Fixture& f)
{
    auto screen = std::make_unique<history::HistoryScreen>(*f.model, [] { return Dates::now(); });
    kit::QuickContent content = kit::makeQuickContent(QUrl(QStringLiteral("qrc:/qt/qml/OrvaneHistory/HistoryView.qml")),
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(screen.get()))}});
    if (!content.widget)
        std::abort();
    OpenWindow window{std::move(content.widget), screen.release()};
    window.screen->setParent(window.widget.get());
    window.widget->resize(760, 560);
    window.widget->show();
    return window;
}

// Draws the next frame and waits for it.
void drawn(OpenWindow& window)
{
    auto* quick = static_cast<QQuickWidget*>(window.widget.get());
    QCoreApplication::processEvents();
    quick->grabFramebuffer();
}

void waitUntilRead(OpenWindow& window)
{
    while (window.screen->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void BM_HistoryWindowOpen50k(benchmark::State& state)
{
    Fixture& f = fixture();
    const pid_t self = ::getpid();
    double wholeHistory = 0;
    double open50 = 0;
    double before = bench::residentMegabytes(self);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        OpenWindow window = open(f);
        drawn(window);
        state.SetIterationTime(seconds(timer));
        waitUntilRead(window);
        drawn(window);
        wholeHistory += seconds(timer);
        open50 = bench::residentMegabytes(self);
        window.widget.reset();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["to_whole_history_ms"] = wholeHistory / static_cast<double>(state.iterations()) * 1000;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_MB"] = open50;
    state.counters["rss_after_close_MB"] = bench::residentMegabytes(self);
}
BENCHMARK(BM_HistoryWindowOpen50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HistorySearchKeystroke50k(benchmark::State& state)
{
    Fixture& f = fixture();
    OpenWindow window = open(f);
    drawn(window);
    waitUntilRead(window);
    drawn(window);
    const QString queries[] = {QStringLiteral("в"), QStringLiteral("вс"), QStringLiteral("вст"),
        QStringLiteral("встр"), QStringLiteral("встре"), QStringLiteral("встреч"), QStringLiteral("уникальное"),
        QStringLiteral("")};
    std::size_t next = 0;
    double searching = 0;
    double typing = 0;
    bool listed = false;
    QObject::connect(window.screen, &history::HistoryScreen::listChanged, [&listed] { listed = true; });
    for (auto _ : state) {
        const QString& query = queries[next++ % std::size(queries)];
        QElapsedTimer timer;
        timer.start();
        // The store's search alone, then the whole keystroke: the main
        // thread's part (what typing waits for), then the list answering.
        if (!query.isEmpty())
            f.store->matching(query.toStdString());
        searching += seconds(timer);
        timer.restart();
        listed = false;
        window.screen->setQuery(query);
        typing += seconds(timer);
        while (!listed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        drawn(window);
        state.SetIterationTime(seconds(timer));
    }
    state.counters["store_search_ms"] = searching / static_cast<double>(state.iterations()) * 1000;
    state.counters["keystroke_main_thread_ms"] = typing / static_cast<double>(state.iterations()) * 1000;
    state.counters["rss_open_MB"] = bench::residentMegabytes(::getpid());
}
BENCHMARK(BM_HistorySearchKeystroke50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
