// Orvane's entry: one instance per user in the tray. A second start hands
// its link or file (or, with nothing, the wish to see the settings) to the
// running one and ends.

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <variant>
#include <vector>

#include "app/launch/OrvaneApplication.h"
#include "app/launch/SingleInstance.h"
#include "app/launch/UnixSignals.h"
#include "app/shell/AppLogging.h"
#include "app/shell/DesktopEntry.h"
#include "app/shell/LaunchRequest.h"
#include "app/snapshots/Snapshots.h"
#include "app/tools/ToolArguments.h"
#include "app/tools/launch/ToolLaunch.h"
#include "core/common/XdgPaths.h"
#include "kit/changelog/BuildInfo.h"
#include "kit/quickhost/QuickSetup.h"
#include "core/diagnostics/Log.h"

namespace {

std::filesystem::path currentExecutable()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("orvane") : path;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvane;

    // Freed memory goes back to the system at the allocator's fixed
    // thresholds. Left to itself the allocator raises them after every large
    // block it frees (a window's backing store, a long search's results), up
    // to tens of megabytes, and then keeps the free tops of the threads'
    // pools for good: a few megabytes after every window for the rest of the
    // session, which no later trim gives back.
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // The view snapshots and the developer tools come first: a run they claim
    // never reaches the running instance nor starts the shell.
    if (const auto code = Snapshots::runIfRequested(argc, argv))
        return *code;
    if (const auto code = CLITools::runIfRequested(argc, argv))
        return *code;

    const CLITools::StartupArguments startup = CLITools::startupArguments({argv, argv + argc});
    if (startup.unknownOption) {
        std::fprintf(stderr, "orvane: неизвестный параметр: %s\n%s\n", startup.unknownOption->c_str(),
            CLITools::usageText().c_str());
        return 2;
    }
    if (startup.version) {
        std::printf("Orvane %s\n", buildInfo().value("CFBundleShortVersionString", std::string("0.0.0")).c_str());
        return 0;
    }

    std::error_code here;
    const auto workingDirectory = std::filesystem::current_path(here);
    const auto parsed = LaunchRequests::fromArguments(startup.rest, workingDirectory);
    if (const auto* refusal = std::get_if<LaunchRefusal>(&parsed)) {
        std::fprintf(stderr, "orvane: %s\n", refusal->reason.c_str());
        return 2;
    }
    const LaunchRequest request = std::get<LaunchRequest>(parsed);

    // The tray application runs on X11 (XWayland on Wayland desktops).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
            "orvane: нужен рабочий стол X11 (на Wayland — XWayland) с областью уведомлений, "
            "а переменная DISPLAY не задана. Запустите Orvane из такого сеанса.\n");
        return 1;
    }
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the first window or dialog (the tray's file dialog included).
    kit::QuickSetup::prepare();

    const QString socket = SingleInstance::defaultName();
    if (SingleInstance::forward(socket, request, 1000))
        return 0;

    // Before anything reads its stored state, so that what cannot be read is logged and reported.
    AppLogging::install();
    OrvaneApplication application;
    SingleInstance instance([&application](const LaunchRequest& forwarded) { application.handle(forwarded); });
    if (!instance.listen(socket)) {
        // Another instance started at the same moment: hand it the request.
        return SingleInstance::forward(socket, request) ? 0 : 1;
    }
    if (!DesktopEntry::install(currentExecutable(), XdgPaths::dataHome(), XdgPaths::configHome()))
        Log::warn("Ярлык приложения и обработчик ссылок orvane:// не установлены");

    UnixSignals endSignals([](int) { QApplication::quit(); });
    QObject::connect(&qt, &QApplication::aboutToQuit, &application, [&application] { application.terminate(); });
    QObject::connect(&qt, &QGuiApplication::commitDataRequest, &application, [&application] {
        // The desktop session ends: settle everything as if quitting.
        application.terminate();
    });

    application.launch(request, startup.reportsOn);
    return QApplication::exec();
}
