// The settings window of the application binary on a private headless
// desktop with a tray host: from the click on the tray menu's "Настройки…"
// (over dbusmenu, as a panel sends it) to the window's first frame (the
// application logs it), and the resident memory before the window opens,
// while it is open, and 2 s after it closed.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/tests/menu/tray/TrayProbe.h"
#include "bench/ProcessUsage.h"
#include "core/common/XdgPaths.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"

namespace {

using namespace orvane;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string logText()
{
    std::ifstream in(XdgPaths::logFolder() / "orvane.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// How often the log holds `line`, waiting until it holds it more than `seen` times.
bool waitForLine(const std::string& line, std::size_t seen, std::chrono::seconds limit)
{
    const auto end = Steady::now() + limit;
    while (Steady::now() < end) {
        const std::string text = logText();
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        if (count > seen)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

std::optional<std::string> hostLine(test::PipedProcess& host, const std::string& prefix, std::chrono::seconds limit)
{
    const auto end = Steady::now() + limit;
    while (Steady::now() < end) {
        for (const auto& line : host.readLines())
            if (line.starts_with(prefix))
                return line;
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

void BM_TrayClickToFirstFrame(benchmark::State& state)
{
    test::HeadlessDesktop desktop{test::HeadlessDesktop::Options{.windowManager = true, .accessibilityBus = true}};
    test::PipedProcess host{desktop, {ORVANE_TRAY_HOST}};
    desktop.exportEnvironment();
    static int argc = 1;
    static char name[] = "bench-settings";
    static char* argv[] = {name, nullptr};
    QCoreApplication qt(argc, argv);
    if (!hostLine(host, "ready", 10s)) {
        state.SkipWithError("no tray host");
        return;
    }
    const pid_t app = desktop.spawn({ORVANE_APP_BINARY});
    const auto item = hostLine(host, "item ", 30s);
    if (!item) {
        state.SkipWithError("no tray item");
        test::HeadlessDesktop::stop(app);
        return;
    }
    menu::test::TrayProbe probe(desktop.sessionBus());
    probe.service = QString::fromStdString(*item).split(' ').value(1);
    std::this_thread::sleep_for(3s); // launch work done
    std::size_t opened = 0;
    double before = 0, open = 0, after = 0;
    for (auto _ : state) {
        before = bench::residentMegabytes(app);
        const menu::test::MenuNode menu = probe.openMenu();
        const menu::test::MenuNode* settings = menu.find("Настройки");
        if (!settings) {
            state.SkipWithError("no settings item");
            break;
        }
        const auto clicked = Steady::now();
        probe.clickWithoutAnswer(*settings);
        if (!waitForLine("Окно настроек: первый кадр", opened, 20s)) {
            state.SkipWithError("no first frame");
            break;
        }
        ++opened;
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - clicked).count());
        std::this_thread::sleep_for(1s);
        open = bench::residentMegabytes(app);
        desktop.run({"wmctrl", "-c", "Общие"});
        std::this_thread::sleep_for(2s);
        after = bench::residentMegabytes(app);
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_MB"] = open;
    state.counters["rss_after_close_MB"] = after;
    test::HeadlessDesktop::stop(app);
}
BENCHMARK(BM_TrayClickToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
