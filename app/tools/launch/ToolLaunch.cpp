#include "app/tools/launch/ToolLaunch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "app/tools/ToolArguments.h"
#include "app/tools/ToolRun.h"
#include "app/tools/launch/ToolRuntime.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/ReportsConsent.h"

namespace orvane::CLITools {

namespace {

// Qt's own warnings (a missing runtime folder and the like) go to the log:
// a tool run writes its lines to standard output and nothing to standard error.
void qtMessagesToTheLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = "Qt: " + message.toStdString();
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    Log::warn(text);
}

// The crash-report test of the report kit: it either schedules the crash or
// says why there is nothing to test and ends the run.
int runCrashTest(const Arguments& arguments, ToolRuntime& runtime, ToolConsole& console, QGuiApplication& app)
{
    ReportsTestCommands::Host host{ErrorReporter::shared(), runtime.scheduler(),
        runtime.settings().general.sendErrorReports,
        [&console](std::string_view text) {
            if (!text.empty() && text.back() == '\n')
                text.remove_suffix(1);
            console.line(text);
        },
        [] { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); }, {}};
    ReportsTestCommands::run(arguments, host);
    return app.exec();
}

} // namespace

std::optional<int> runIfRequested(int argc, char** argv)
{
    const Arguments arguments(argv, argv + argc);
    const ToolChoice choice = choose(arguments);
    if (choice.tool == Tool::none)
        return std::nullopt;
    ToolConsole console = ToolConsole::standardOutput();
    if (choice.tool == Tool::help) {
        console.line(helpText());
        return 0;
    }
    // The tools need no display: without an X11 one (a Wayland session
    // included) they run off-screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(qtMessagesToTheLog);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("Orvane");
    QGuiApplication::setQuitOnLastWindowClosed(false);
    try {
        ToolRuntime runtime(console);
        if (choice.tool == Tool::crash)
            return runCrashTest(arguments, runtime, console, app);
        runTool(choice, arguments, runtime.context(), runtime.reports());
    } catch (...) {
        console.line("❌ " + describeError(std::current_exception()));
        return 1;
    }
    return 0;
}

} // namespace orvane::CLITools
