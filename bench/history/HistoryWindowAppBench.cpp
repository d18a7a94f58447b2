// The history window of the application binary as its user meets it, on the
// private desktop of the end-to-end test with a tray host: the tray menu's
// "Вся история…" clicked over dbusmenu, then, read over AT-SPI as a screen
// reader reads them, the window on the accessibility bus and its first record
// rows (the empty state on an empty history); the CPU the process uses after
// the rows are there; search keystrokes typed through XTest, each to the list
// as read over AT-SPI showing the newest record that matches (the project's
// own store says which); the process's resident memory before opening, while
// open, after 80 keystrokes and 2 s after closing; then later openings. One
// run with an empty history and one with 50,000 records written through the
// store. Run by `make bench`; never by the tests.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusVariant>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/menu/tray/TrayProbe.h"
#include "bench/BenchHistory.h"
#include "bench/ProcessUsage.h"
#include "core/common/Dates.h"
#include "core/common/XdgPaths.h"
#include "core/history/HistoryStore.h"
#include "core/tests/support/TempFolder.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/E2EDesktop.h"
#include "tests/e2e/OrvaneApp.h"

namespace {

using namespace orvane;
using namespace orvane::e2e;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr unsigned xF6 = 72;
const std::string windowTitle = "История";
const std::string nothingFound = "Ничего не найдено";
const std::string nothingYet = "Здесь появятся твои диктовки";

double milliseconds(Steady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double most(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The CPU time all threads of a process have used, from the scheduler's
// counts (nanoseconds, unlike the 10 ms ticks of /proc/PID/stat).
double cpuNanoseconds(pid_t pid)
{
    double sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double running = 0;
        if (in >> running)
            sum += running;
    }
    return sum;
}

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The 50,000 records, written through the store's own schema once for the
// binary, and the texts their rows show.
struct LargeHistory {
    LargeHistory()
    {
        bench::writeBenchHistory(folder.path(), {.alternatingModes = true}, 7, Dates::now(),
            [this](const HistoryRecord& record) { texts.emplace(record.id, record.finalText); });
        HistoryStore(folder.path()).matching("индекс"); // indexed, as a long-used application leaves it
        copy = folder.path() / "copy";
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(folder.path() / "history.sqlite", copy / "history.sqlite");
        store = std::make_unique<HistoryStore>(copy);
        for (const auto& [id, text] : texts)
            rowNames.insert(text);
    }
    // The texts of the newest `count` records a query finds, newest first.
    std::vector<std::string> newestMatching(const std::string& query, std::size_t count)
    {
        const std::vector<Uuid> ids = store->matching(query);
        std::vector<std::string> found;
        for (std::size_t i = 0; i < ids.size() && i < count; ++i)
            found.push_back(texts.at(ids[i]));
        return found;
    }

    test::TempFolder folder;
    std::filesystem::path copy;
    std::map<Uuid, std::string> texts;
    std::set<std::string> rowNames;
    std::unique_ptr<HistoryStore> store;
};

// How many of the newest matching records a reading compares: the rows a
// user sees first.
constexpr std::size_t rowsCompared = 3;

// What the list should show for a query: the newest records that match, or
// the empty state's line when none does.
struct Expected {
    std::vector<std::string> rows;
    std::string emptyLine;
    bool operator==(const Expected&) const = default;
};

// What the list shows as a screen reader reads it: the names of the showing
// record rows from the top down, or the empty state's line.
struct ListReading {
    std::vector<std::string> rows;
    std::optional<std::string> emptyLine;
};

class HistoryReader {
public:
    HistoryReader(pid_t pid, const std::set<std::string>& rowNames)
        : pid_(pid)
        , rowNames_(rowNames)
    {
    }

    // The window, once it is on the accessibility bus and showing.
    std::optional<AccessibleElement> window()
    {
        const auto app = AccessibleUI::application(pid_);
        if (!app)
            return std::nullopt;
        for (const AccessibleElement& top : app->children())
            if (top.name() == windowTitle && top.isShowing())
                return top;
        return std::nullopt;
    }

    static bool shows(const ListReading& reading, const Expected& expected)
    {
        if (expected.rows.empty())
            return reading.rows.empty() && reading.emptyLine == expected.emptyLine;
        return reading.rows.size() >= expected.rows.size()
            && std::equal(expected.rows.begin(), expected.rows.end(), reading.rows.begin());
    }

    // Reads the list; once a reading found the element that holds the rows
    // (the window's content: the list's items are its children, as the
    // bridge shows them), only that element's children are read, the
    // name first: what a screen reader reads again after a change.
    ListReading read(const AccessibleElement& window)
    {
        const auto began = Steady::now();
        ListReading reading;
        std::vector<std::pair<int, std::string>> rows;
        if (!holder_ || !readChildren(*holder_, reading, rows))
            visit(window, reading, rows, 0);
        std::sort(rows.begin(), rows.end());
        for (auto& [y, name] : rows)
            reading.rows.push_back(std::move(name));
        readings.push_back(milliseconds(Steady::now() - began));
        lastBegan = began;
        return reading;
    }

    // A new window: its elements are found again.
    void forget() { holder_.reset(); }

    // How long each reading took, in milliseconds.
    std::vector<double> readings;
    // When the last reading began.
    Steady::time_point lastBegan;

private:
    // The row and empty-state elements among `element`'s children; whether it has any.
    bool readChildren(
        const AccessibleElement& element, ListReading& reading, std::vector<std::pair<int, std::string>>& rows) const
    {
        bool found = false;
        for (const AccessibleElement& child : element.children()) {
            const std::string name = child.name();
            if (rowNames_.contains(name)) {
                found = true;
                if (child.isShowing())
                    rows.emplace_back(child.extents().y(), name);
            } else if (name == nothingFound || name == nothingYet) {
                found = true;
                if (child.isShowing())
                    reading.emptyLine = name;
            }
        }
        return found;
    }

    // Showing elements only; a record row's inside is not read.
    void visit(const AccessibleElement& element, ListReading& reading, std::vector<std::pair<int, std::string>>& rows,
        int depth)
    {
        if (depth > 40)
            return;
        if (readChildren(element, reading, rows)) {
            holder_ = element;
            return;
        }
        for (const AccessibleElement& child : element.children())
            if (child.isShowing())
                visit(child, reading, rows, depth + 1);
    }

    std::optional<AccessibleElement> holder_;
    pid_t pid_;
    const std::set<std::string>& rowNames_;
};

// One run of the application over a history; each phase leaves its figures
// in `state`'s counters.
class Run {
public:
    Run(E2EDesktop& desktop, LargeHistory* history)
        : desktop_(desktop)
        , history_(history)
    {
    }
    ~Run()
    {
        if (app_)
            app_->stop();
    }

    bool start(std::string& error)
    {
        const auto folder = XdgPaths::supportFolder();
        std::filesystem::create_directories(folder);
        for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
            std::filesystem::remove(folder / name);
        if (history_)
            std::filesystem::copy_file(history_->folder.path() / "history.sqlite", folder / "history.sqlite");
        OrvaneApp::writeSettings(OrvaneApp::cloudSettings());
        // ORVANE_BENCH_APP names another build of the binary, to compare builds on one desktop.
        const char* other = std::getenv("ORVANE_BENCH_APP");
        app_ = std::make_unique<OrvaneApp>(other && *other ? other : ORVANE_APP, "http://127.0.0.1:9");
        if (!app_->waitUntilReady(desktop_.display(), xF6, 60)) {
            error = "the application did not start: " + app_->standardError();
            return false;
        }
        probe_ = std::make_unique<menu::test::TrayProbe>(desktop_.sessionBus());
        const auto deadline = Steady::now() + 60s;
        while (probe_->service.isEmpty() && Steady::now() < deadline) {
            auto watcher = QDBusMessage::createMethodCall(
                "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
            watcher << QStringLiteral("org.kde.StatusNotifierWatcher")
                    << QStringLiteral("RegisteredStatusNotifierItems");
            const QStringList items
                = probe_->call(watcher).arguments().value(0).value<QDBusVariant>().variant().toStringList();
            // The item of this start of the application (an earlier one may still be listed).
            for (const QString& entry : items) {
                const QString name = entry.section('/', 0, 0);
                auto owner = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "GetConnectionUnixProcessID");
                owner << name;
                if (probe_->call(owner).arguments().value(0).toUInt() == static_cast<unsigned>(app_->pid()))
                    probe_->service = name;
            }
            if (probe_->service.isEmpty())
                std::this_thread::sleep_for(100ms);
        }
        if (probe_->service.isEmpty()) {
            error = "no tray item";
            return false;
        }
        reader_ = std::make_unique<HistoryReader>(app_->pid(), history_ ? history_->rowNames : noRows_);
        settle();
        return true;
    }

    pid_t pid() const { return app_->pid(); }
    // How long each reading of the window over AT-SPI took, in milliseconds.
    const std::vector<double>& readings() const { return reader_->readings; }

    Expected expected(std::string query) const
    {
        // Searched as the window searches: without the spaces around.
        while (!query.empty() && query.back() == ' ')
            query.pop_back();
        if (history_)
            if (auto rows = history_->newestMatching(query, rowsCompared); !rows.empty())
                return {.rows = std::move(rows), .emptyLine = {}};
        return {.rows = {}, .emptyLine = query.empty() ? nothingYet : nothingFound};
    }

    struct Opening {
        double toWindow = 0;
        double toRows = 0;
        double busyAfterRows = 0; // until the end of the last second with more than 5 % of a core
        double cpuAfterRows = 0;  // in the 5 s after the rows
    };

    // From the click on "Вся история…" to the window and to its first rows.
    std::optional<Opening> open(std::string& error)
    {
        const menu::test::MenuNode menu = probe_->openMenu();
        const menu::test::MenuNode* item = menu.find(QStringLiteral("Вся история"));
        if (!item) {
            error = "no tray item Вся история";
            return std::nullopt;
        }
        Opening opening;
        // Asked of the bench's own store before the click: its first question
        // takes the store's load, which is not the window's time.
        const Expected firstRows = expected("");
        const auto clicked = Steady::now();
        probe_->clickWithoutAnswer(*item);
        const auto deadline = clicked + 60s;
        std::optional<AccessibleElement> window;
        while (!(window = reader_->window())) {
            if (Steady::now() > deadline) {
                error = "no history window on the accessibility bus";
                return std::nullopt;
            }
            std::this_thread::sleep_for(1ms);
        }
        opening.toWindow = milliseconds(Steady::now() - clicked);
        window_ = window;
        reader_->forget();
        for (;;) {
            const ListReading reading = reader_->read(*window_);
            if (HistoryReader::shows(reading, firstRows))
                break;
            if (Steady::now() > deadline) {
                error = "the history window shows no first rows:\n" + window_->describe();
                return std::nullopt;
            }
            std::this_thread::sleep_for(1ms);
        }
        const auto rows = Steady::now();
        opening.toRows = milliseconds(rows - clicked);
        // The process's CPU over the next 5 s, second by second, as a
        // system monitor shows it (the threads' own counts: the tick-based
        // total is too coarse for 5 % of a second).
        double last = cpuNanoseconds(pid()) / 1e9;
        const double first = last;
        for (int second = 1; second <= 5; ++second) {
            std::this_thread::sleep_until(rows + second * 1s);
            const double now = cpuNanoseconds(pid()) / 1e9;
            if (now - last > 0.05)
                opening.busyAfterRows = second * 1000;
            last = now;
        }
        opening.cpuAfterRows = (last - first) * 1000;
        return opening;
    }

    struct Typing {
        std::vector<double> short_, long_, cleared;
        // To the start of the reading that found the change: without the
        // time the reading itself takes (a screen reader that reads one
        // row instead of the list waits for less of it).
        std::vector<double> shortBeforeReading, longBeforeReading;
        int unseen = 0; // keystrokes after which the list shows the same top row
        double megabytesAfter80 = 0;
    };

    // 84 keystrokes into the search field: words typed letter by letter, the
    // field emptied between them (select all, erase).
    std::optional<Typing> type(std::string& error)
    {
        const auto field = window_->find("Поиск по тексту");
        if (!field || !field->focus()) {
            error = "no search field to focus";
            return std::nullopt;
        }
        std::this_thread::sleep_for(300ms);
        Typing typing;
        Expected shown = expected("");
        int keystrokes = 0;
        // `wanted` is what the list should show after the key, asked of the
        // bench's store before the key is pressed (a search of one letter
        // there takes as long as the window's own).
        auto after = [&](const std::string& query, const Expected& wanted, Steady::time_point pressed) -> bool {
            ++keystrokes;
            if (wanted == shown) {
                // Nothing a reader could see changes: the typing goes on at a typist's pace.
                ++typing.unseen;
                std::this_thread::sleep_until(pressed + 250ms);
            } else {
                for (;;) {
                    const ListReading reading = reader_->read(*window_);
                    if (HistoryReader::shows(reading, wanted))
                        break;
                    if (Steady::now() - pressed > 60s) {
                        error = "the list did not change for \"" + query + "\"";
                        return false;
                    }
                    std::this_thread::sleep_for(1ms);
                }
                const double took = milliseconds(Steady::now() - pressed);
                const std::size_t letters = QString::fromStdString(query).trimmed().size();
                (letters == 0 ? typing.cleared : letters <= 2 ? typing.short_ : typing.long_).push_back(took);
                if (letters > 0)
                    (letters <= 2 ? typing.shortBeforeReading : typing.longBeforeReading)
                        .push_back(milliseconds(reader_->lastBegan - pressed));
                shown = wanted;
                std::this_thread::sleep_until(Steady::now() + 150ms);
            }
            if (keystrokes == 80)
                typing.megabytesAfter80 = bench::residentMegabytes(pid());
            return true;
        };
        const unsigned control = desktop_.keycode("Control_L");
        const unsigned a = desktop_.keycode("a");
        const unsigned erase = desktop_.keycode("BackSpace");
        for (const std::string& word : words()) {
            std::string query;
            for (std::size_t at = 0; at < word.size() && keystrokes < 84;) {
                std::size_t length = 1;
                while (at + length < word.size() && (static_cast<unsigned char>(word[at + length]) & 0xC0) == 0x80)
                    ++length;
                query += word.substr(at, length);
                const Expected wanted = expected(query);
                const auto pressed = Steady::now();
                desktop_.type(word.substr(at, length));
                if (!after(query, wanted, pressed))
                    return std::nullopt;
                at += length;
            }
            if (keystrokes >= 84)
                break;
            desktop_.key(control, true);
            desktop_.key(a, true);
            desktop_.key(a, false);
            desktop_.key(control, false);
            const Expected wanted = expected("");
            const auto pressed = Steady::now();
            desktop_.key(erase, true);
            desktop_.key(erase, false);
            if (!after("", wanted, pressed))
                return std::nullopt;
        }
        return typing;
    }

    // Closes the window as the window manager does, waits until it is gone.
    bool close()
    {
        std::system(("wmctrl -c '" + windowTitle + "'").c_str());
        const auto deadline = Steady::now() + 60s;
        while (reader_->window()) {
            if (Steady::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        window_.reset();
        return true;
    }

    // Waits until the process has used no CPU worth speaking of for a second.
    void settle()
    {
        double last = bench::cpuSeconds(pid());
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(1s);
            const double now = bench::cpuSeconds(pid());
            if (now - last < 0.01)
                return;
            last = now;
        }
    }

    // What is typed: phrases (each letter after the space narrows the list
    // again), a rare word, a short one, English ones; no more distinct
    // Cyrillic letters than the desktop has spare keys for.
    static const std::vector<std::string>& words()
    {
        static const std::vector<std::string> list = {"встреча с командой", "уникальное", "проект клиент",
            "release notes", "на", "отчёт", "review", "потом срок"};
        return list;
    }

private:
    E2EDesktop& desktop_;
    LargeHistory* history_;
    std::set<std::string> noRows_;
    std::unique_ptr<OrvaneApp> app_;
    std::unique_ptr<menu::test::TrayProbe> probe_;
    std::unique_ptr<HistoryReader> reader_;
    std::optional<AccessibleElement> window_;
};

E2EDesktop* desktop = nullptr;

LargeHistory& largeHistory()
{
    static LargeHistory history;
    return history;
}

void BM_HistoryWindowInApplication(benchmark::State& state)
{
    LargeHistory* history = state.range(0) > 0 ? &largeHistory() : nullptr;
    // Every letter typed has its key before the application starts: the
    // keyboard map does not change under it while it reads keys.
    for (const std::string& word : Run::words())
        for (std::size_t at = 0; at < word.size();) {
            std::size_t length = 1;
            while (at + length < word.size() && (static_cast<unsigned char>(word[at + length]) & 0xC0) == 0x80)
                ++length;
            if (!desktop->keycodeTyping(word.substr(at, length))) {
                state.SkipWithError(("no key types " + word.substr(at, length)).c_str());
                return;
            }
            at += length;
        }
    for (auto _ : state) {
        Run run(*desktop, history);
        std::string error;
        if (!run.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double load = loadAverage();
        const double before = bench::residentMegabytes(run.pid());
        const double anonBefore = bench::statusMegabytes(run.pid(), "RssAnon:");
        const auto first = run.open(error);
        if (!first) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double open = bench::residentMegabytes(run.pid());
        const auto typing = run.type(error);
        if (!typing) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!run.close()) {
            state.SkipWithError("the window did not close");
            return;
        }
        std::this_thread::sleep_for(2s);
        const double closed = bench::residentMegabytes(run.pid());
        const double anonClosed = bench::statusMegabytes(run.pid(), "RssAnon:");
        // Later openings, each after the last has closed.
        std::vector<double> toWindow, toRows, busy;
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(1s);
            const auto again = run.open(error);
            if (!again || !run.close()) {
                state.SkipWithError(error.empty() ? "the window did not close" : error.c_str());
                return;
            }
            std::this_thread::sleep_for(2s);
            toWindow.push_back(again->toWindow);
            toRows.push_back(again->toRows);
            busy.push_back(again->busyAfterRows);
        }
        // Whether memory grows with each opening, or only at the first.
        const double afterLater = bench::residentMegabytes(run.pid());
        state.SetIterationTime(first->toRows / 1000);
        state.counters["first_to_window_ms"] = first->toWindow;
        state.counters["first_to_rows_ms"] = first->toRows;
        state.counters["first_busy_after_rows_ms"] = first->busyAfterRows;
        state.counters["first_cpu_5s_after_rows_ms"] = first->cpuAfterRows;
        state.counters["later_to_window_ms"] = mean(toWindow);
        state.counters["later_to_rows_ms"] = mean(toRows);
        state.counters["later_to_rows_max_ms"] = most(toRows);
        state.counters["later_busy_after_rows_ms"] = mean(busy);
        state.counters["keys_1_2_letters_ms"] = mean(typing->short_);
        state.counters["keys_1_2_letters_max_ms"] = most(typing->short_);
        state.counters["keys_1_2_letters_seen"] = static_cast<double>(typing->short_.size());
        state.counters["keys_3plus_letters_ms"] = mean(typing->long_);
        state.counters["keys_3plus_letters_max_ms"] = most(typing->long_);
        state.counters["keys_1_2_letters_to_reading_ms"] = mean(typing->shortBeforeReading);
        state.counters["keys_3plus_letters_to_reading_ms"] = mean(typing->longBeforeReading);
        state.counters["keys_3plus_letters_seen"] = static_cast<double>(typing->long_.size());
        state.counters["key_cleared_ms"] = mean(typing->cleared);
        state.counters["keys_unseen"] = typing->unseen;
        state.counters["rss_before_open_MB"] = before;
        state.counters["rss_open_MB"] = open;
        state.counters["rss_after_80_keys_MB"] = typing->megabytesAfter80;
        state.counters["rss_closed_2s_MB"] = closed;
        state.counters["rss_closed_growth_MB"] = closed - before;
        state.counters["rss_after_4_more_openings_MB"] = afterLater;
        state.counters["anon_before_open_MB"] = anonBefore;
        state.counters["anon_closed_2s_MB"] = anonClosed;
        state.counters["reading_over_atspi_ms"] = mean(run.readings());
        state.counters["load_1min"] = load;
        std::fprintf(stderr, "history of %lld: keystrokes 1-2 letters:", static_cast<long long>(state.range(0)));
        for (const double ms : typing->short_)
            std::fprintf(stderr, " %.0f", ms);
        std::fprintf(stderr, "; 3+ letters:");
        for (const double ms : typing->long_)
            std::fprintf(stderr, " %.0f", ms);
        std::fprintf(stderr, "; later openings to rows:");
        for (const double ms : toRows)
            std::fprintf(stderr, " %.0f", ms);
        std::fprintf(stderr, "\n");
    }
}
BENCHMARK(BM_HistoryWindowInApplication)
    ->Arg(0)
    ->Arg(bench::historyRecordCount)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    E2EDesktop shared;
    if (!shared.start(ORVANE_INPUT_TARGET, ORVANE_TRAY_HOST)) {
        std::fprintf(stderr, "the private desktop did not start: %s\n", shared.error().c_str());
        return 1;
    }
    desktop = &shared;
    // The tray probe's bus connection needs a Qt application.
    QCoreApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desktop = nullptr;
    return 0;
}
