// From "insert" to the text in the field of a real Qt application, without
// the deliberate waits of an insertion: through the accessibility bus, and by
// a paste (the text put on the clipboard, Ctrl+V posted, the application
// fetching it); and the capture of the focus that precedes both. Each
// repetition is one insertion or capture; p50 and p95 are reported.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/input/FocusContext.h"
#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11ActiveApplication.h"
#include "platform/x11/X11KeySender.h"

namespace {

using namespace orvane;
using Steady = std::chrono::steady_clock;

// Holds everything one run needs: the headless desktop, the target process, the Qt application,
// and the clipboard, accessibility, window and key objects, which main fills before any benchmark
// runs. lines gathers what the target prints.
struct Desktop {
    std::unique_ptr<test::HeadlessDesktop> desktop;
    std::unique_ptr<test::PipedProcess> target;
    QGuiApplication* app = nullptr;
    std::unique_ptr<QtClipboard> clipboard;
    std::unique_ptr<AtspiAccessibility> accessibility;
    std::unique_ptr<X11ActiveApplication> apps;
    std::unique_ptr<X11KeySender> keys;
    std::vector<std::string> lines;

    // Runs Qt's event loop in slices of about 1 ms, so this process can serve its clipboard while
    // the target fetches it, and appends the target's output after each slice. It returns true as
    // soon as done() holds and false when the time runs out.
    bool pump(double seconds, const std::function<bool()>& done)
    {
        const auto limit = Steady::now() + std::chrono::duration<double>(seconds);
        while (Steady::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (std::string& line : target->readLines())
                lines.push_back(std::move(line));
            if (done())
                return true;
        }
        return false;
    }
    // Searches every line since the last clear, not only the newest.
    bool saw(const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    ElementRef focusEdit()
    {
        // The target answers "focused edit" once its field has focus; the capture then reads it
        // through the accessibility bus.
        target->tell("focus edit");
        pump(5, [&] { return saw("focused edit"); });
        FocusReader reader(*apps, *accessibility);
        return reader.capture(true, true).focusedElement;
    }
};

// Set by main before the benchmarks run; the benchmark functions reach the desktop through it.
Desktop* shared = nullptr;

double percentile(const std::vector<double>& values, double p)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Copies and sorts, then takes the value at p × n, capped at the last index. Over 40
    // repetitions p50 is index 20 and p95 is index 38; an empty list gives 0.
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

void BM_InsertThroughAccessibility(benchmark::State& state)
{
    // One field is captured and reused for every insertion.
    ElementRef field = shared->focusEdit();
    if (!field) {
        state.SkipWithError("no focused field");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // A new suffix each time, so the check below cannot match text left by an earlier
        // insertion.
        const std::string text = " слово" + std::to_string(++n);
        // Cleared before the clock starts, so lines.back() can only come from this insertion.
        shared->lines.clear();
        const auto start = Steady::now();
        const bool ok = field->insertAtCaret(text);
        shared->pump(2, [&] { return !shared->lines.empty() && shared->lines.back().ends_with(text); });
        // Manual time from the call until the target reports the text, up to the 2 s limit.
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
        if (!ok)
            state.SkipWithError("insertion refused");
    }
}

void BM_InsertByPaste(benchmark::State& state)
{
    if (!shared->focusEdit()) {
        state.SkipWithError("no focused field");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const std::string text = " вставка" + std::to_string(++n);
        shared->lines.clear();
        const auto start = Steady::now();
        // The text goes on the clipboard before the key combination is posted, so the target finds
        // it when it asks.
        shared->clipboard->writeTransient(text);
        shared->keys->post(9, 0x40000);
        const bool arrived
            = shared->pump(2, [&] { return !shared->lines.empty() && shared->lines.back().ends_with(text); });
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
        if (!arrived)
            state.SkipWithError("the paste did not arrive");
    }
}

// What every dictation asks before it inserts: the frontmost application,
// its focused element and window, and what kind of field that is.
void BM_CaptureFocus(benchmark::State& state)
{
    if (!shared->focusEdit()) {
        state.SkipWithError("no focused field");
        return;
    }
    // The reader is built once, so each repetition times only the capture.
    FocusReader reader(*shared->apps, *shared->accessibility);
    for (auto _ : state) {
        const auto start = Steady::now();
        const FocusContext context = reader.capture(true, true);
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
        // The repetition counts as an error unless a focused element is found and it is a text
        // field.
        if (!context.focusedElement || !context.isTextInput)
            state.SkipWithError("the field was not found");
    }
}

// A double as a template parameter needs C++20; it lets each percentile register as a plain
// statistics function.
template <double P>
double percentileStat(const std::vector<double>& v)
{
    return percentile(v, P);
}

// One insertion (or capture) per repetition; p50 and p95 over 40 of them.
void fortyTimes(benchmark::internal::Benchmark* b)
{
    // One iteration per repetition, timed by SetIterationTime, so each of the 40 repetitions is
    // one insertion or capture. Only p50, p95 and the default aggregates are printed.
    b->UseManualTime()
        ->Iterations(1)
        ->Repetitions(40)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p50", percentileStat<0.5>)
        ->ComputeStatistics("p95", percentileStat<0.95>)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InsertThroughAccessibility)->Apply(fortyTimes);
BENCHMARK(BM_CaptureFocus)->Apply(fortyTimes);
BENCHMARK(BM_InsertByPaste)->Apply(fortyTimes);

} // namespace

int main(int argc, char** argv)
{
    Desktop desktop;
    try {
        desktop.desktop
            = std::make_unique<test::HeadlessDesktop>(test::HeadlessDesktop::Options{.accessibilityBus = true});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop: %s\n", e.what());
        return 1;
    }
    // The desktop's environment and the Qt settings must be in place before QGuiApplication is
    // built, since Qt reads them when it starts.
    desktop.desktop->exportEnvironment();
    ::setenv("NO_AT_BRIDGE", "0", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    // Both are required: switching accessibility on must succeed and must then be seen as on for
    // the session.
    if (!AtspiAccessibility::switchOnForSession() || !AtspiAccessibility::isOnForSession()) {
        std::fprintf(stderr, "desktop: accessibility could not be switched on\n");
        return 1;
    }
    // Qt keeps a reference to argc, so the count and the name must outlive the application; they
    // live until main returns.
    int qtArgc = 1;
    char name[] = "bench_Insertion";
    char* qtArgv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    desktop.clipboard = std::make_unique<QtClipboard>();
    desktop.accessibility = std::make_unique<AtspiAccessibility>();
    desktop.apps = std::make_unique<X11ActiveApplication>();
    desktop.keys = std::make_unique<X11KeySender>(std::make_shared<OwnKeyLedger>());
    try {
        desktop.target
            = std::make_unique<test::PipedProcess>(*desktop.desktop, std::vector<std::string>{ORVANE_INPUT_TARGET});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop: %s\n", e.what());
        return 1;
    }
    // Nothing is measured until the target has printed "ready", waiting up to 10 s.
    if (!desktop.pump(10, [&] { return desktop.saw("ready"); })) {
        std::fprintf(stderr, "desktop: the target did not start\n");
        return 1;
    }
    shared = &desktop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Everything that holds a connection to the desktop goes before the desktop.
    desktop.keys.reset();
    desktop.apps.reset();
    desktop.clipboard.reset();
    // The Qt application goes after the objects built on it and before the target and the desktop.
    app.reset();
    desktop.target.reset();
    desktop.desktop.reset();
    return 0;
}
