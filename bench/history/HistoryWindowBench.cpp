// The history window over an empty history and over 50,000 stored records,
// loaded for real offscreen with the software renderer, as the application
// opens it from the tray menu: from the click to the window's first frame and
// to the first record rows drawn, the CPU the process uses in the second after
// that, a search keystroke to the changed rows drawn (one or two letters, three
// or more), and the process's resident memory before opening, while open,
// after 80 keystrokes and after closing.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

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

// A store of `records` records (none or bench::historyRecordCount) and the
// window's long-lived parts over it.
class Fixture {
public:
    explicit Fixture(int records)
    {
        folder = bench::newBenchFolder();
        if (records > 0)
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

Fixture& fixture(int records)
{
    if (records == 0) {
        static Fixture empty(0);
        return empty;
    }
    static Fixture full(bench::historyRecordCount);
    return full;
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

// An item by its object name, among what is drawn (list rows have no QObject parent).
QQuickItem* find(QQuickItem* under, const QString& name)
{
    if (!under || under->objectName() == name)
        return under;
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

QQuickItem* item(OpenWindow& window, const char* name)
{
    return find(static_cast<QQuickWidget*>(window.widget.get())->rootObject(), QString::fromLatin1(name));
}

// Runs the event loop for `seconds` (0 or more), sleeping while there is nothing to do.
void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Draws the next frame and waits for it.
void drawn(OpenWindow& window)
{
    QCoreApplication::processEvents();
    static_cast<QQuickWidget*>(window.widget.get())->grabFramebuffer();
}

// Whether the last frame showed what the list holds: the first record's row
// with its text, or the empty state.
bool rowsDrawn(OpenWindow& window)
{
    if (window.screen->empty()) {
        QQuickItem* text = item(window, "history.emptyText");
        return text && text->isVisible();
    }
    QQuickItem* row = item(window, "history.row.1");
    return row && row->isVisible() && row->height() > 0;
}

// Draws frames until the list's rows are on one.
void drawnWithRows(OpenWindow& window)
{
    drawn(window);
    while (!rowsDrawn(window)) {
        runFor(0.001);
        drawn(window);
    }
}

void waitUntilRead(OpenWindow& window)
{
    while (window.screen->loading())
        runFor(0.005);
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// As the window manager closes a window: its memory goes back to the system.
void close(OpenWindow& window)
{
    window.widget.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ::malloc_trim(0);
}

// The first opening in the process pays for what Qt Quick loads once.
bool firstOpening = true;

// Opening the window: the iteration's time is from the click to the first
// record rows drawn (to the empty state on an empty history).
void BM_HistoryWindowOpen(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const pid_t self = ::getpid();
    const double before = bench::residentMegabytes(self);
    double toWindow = 0;
    double first = -1;
    double wholeHistory = 0;
    double busyAfter = 0;
    double openMegabytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        OpenWindow window = open(f);
        drawn(window);
        toWindow += seconds(timer);
        drawnWithRows(window);
        const double toRows = seconds(timer);
        state.SetIterationTime(toRows);
        if (std::exchange(firstOpening, false))
            first = toRows;
        // What the process still does once the rows are there.
        const double cpu = bench::cpuSeconds(self);
        waitUntilRead(window);
        wholeHistory += seconds(timer);
        runFor(std::max(0.0, 1 - (seconds(timer) - toRows)));
        busyAfter += bench::cpuSeconds(self) - cpu;
        openMegabytes = bench::residentMegabytes(self);
        close(window);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["to_window_ms"] = toWindow / n * 1000;
    if (first >= 0)
        state.counters["first_in_process_ms"] = first * 1000;
    state.counters["cpu_in_1s_after_rows_ms"] = busyAfter / n * 1000;
    state.counters["to_whole_history_ms"] = wholeHistory / n * 1000;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_MB"] = openMegabytes;
    state.counters["rss_after_close_MB"] = bench::residentMegabytes(self);
}
BENCHMARK(BM_HistoryWindowOpen)
    ->Arg(0)
    ->Arg(bench::historyRecordCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Typing into the search field: the iteration's time is from a keystroke to
// the changed rows drawn. The queries are typed letter by letter, so one
// and two letters come as often as longer ones.
void BM_HistorySearchKeystroke(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const pid_t self = ::getpid();
    runFor(0.5);
    const double before = bench::residentMegabytes(self);
    OpenWindow window = open(f);
    drawnWithRows(window);
    waitUntilRead(window);
    drawn(window);
    const double openMegabytes = bench::residentMegabytes(self);
    const QString words[] = {QStringLiteral("встреча"), QStringLiteral("уникальное"), QStringLiteral("проект"),
        QStringLiteral("release"), QStringLiteral("на")};
    std::vector<QString> queries;
    for (const QString& word : words) {
        for (qsizetype letters = 1; letters <= word.size(); ++letters)
            queries.push_back(word.left(letters));
        queries.push_back(QString());
    }
    std::size_t next = 0;
    std::vector<double> shortQueries;
    std::vector<double> longQueries;
    std::vector<double> cleared;
    double mainThread = 0;
    bool listed = false;
    QObject::connect(window.screen, &history::HistoryScreen::listChanged, [&listed] { listed = true; });
    for (auto _ : state) {
        const QString& query = queries[next++ % queries.size()];
        QElapsedTimer timer;
        timer.start();
        listed = false;
        window.screen->setQuery(query);
        mainThread += seconds(timer);
        while (!listed)
            runFor(0.001);
        drawnWithRows(window);
        const double took = seconds(timer);
        state.SetIterationTime(took);
        (query.isEmpty() ? cleared : query.size() <= 2 ? shortQueries : longQueries).push_back(took * 1000);
    }
    const double typedMegabytes = bench::residentMegabytes(self);
    close(window);
    runFor(2);
    auto mean = [](const std::vector<double>& values) {
        double sum = 0;
        for (const double value : values)
            sum += value;
        return values.empty() ? 0 : sum / static_cast<double>(values.size());
    };
    auto most = [](const std::vector<double>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    };
    state.counters["keys_1_2_letters_ms"] = mean(shortQueries);
    state.counters["keys_1_2_letters_max_ms"] = most(shortQueries);
    state.counters["keys_3plus_letters_ms"] = mean(longQueries);
    state.counters["keys_3plus_letters_max_ms"] = most(longQueries);
    state.counters["key_cleared_ms"] = mean(cleared);
    state.counters["keystroke_main_thread_ms"] = mainThread / static_cast<double>(state.iterations()) * 1000;
    state.counters["rss_before_open_MB"] = before;
    state.counters["rss_open_MB"] = openMegabytes;
    state.counters["rss_after_keys_MB"] = typedMegabytes;
    state.counters["rss_closed_2s_MB"] = bench::residentMegabytes(self);
}
BENCHMARK(BM_HistorySearchKeystroke)
    ->Arg(0)
    ->Arg(bench::historyRecordCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(80);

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
