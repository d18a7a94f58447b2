/*
 * Drives the application's lifecycle through hooks, each called only when it is set. Launch
 * installs report providers, lets the tools claim the run, attaches windows, starts the model and
 * builds the tray. Quit saves windows, shuts the model down and flushes reports, guarded so that
 * it runs once. An opened item goes to transcription when it lacks the application's scheme;
 * otherwise it is parsed into a command for the controller.
 */
#include "app/shell/AppDelegate.h"

#include "app/dictation/UntrustedText.h"
#include "core/diagnostics/Log.h"
#include "core/queries/URLCommand.h"

namespace orvane {

namespace {

// The host and path of a link ("orvane://nonsense/path" gives "nonsense/path").
std::string hostAndPath(const std::string& url)
{
    const auto colon = url.find(':');
    std::string rest = colon == std::string::npos ? url : url.substr(colon + 1);
    if (rest.starts_with("//"))
        rest.erase(0, 2);
    if (const auto end = rest.find_first_of("?#"); end != std::string::npos)
        rest.erase(end);
    return rest;
}

} // namespace

AppDelegate::AppDelegate(AppModel& app, Hooks hooks)
    : app_(app)
    , hooks_(std::move(hooks))
{
}

bool AppDelegate::didFinishLaunching()
{
    if (hooks_.installReportProviders)
        hooks_.installReportProviders();
    // A claimed run returns before the windows, the app start and the tray, so none of them exist
    // for that run.
    if (hooks_.toolsClaimRun && hooks_.toolsClaimRun())
        return false;
    if (hooks_.attachWindows)
        hooks_.attachWindows();
    // The handler holds a copy of showWindow, so when that hook is empty, window requests from the
    // model do nothing.
    app_.openWindowHandler = [show = hooks_.showWindow](const std::string& id) {
        if (show)
            show(id);
    };
    app_.start();
    if (hooks_.createStatusMenu)
        hooks_.createStatusMenu();
    launched_ = true;
    return true;
}

void AppDelegate::willTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    if (hooks_.saveWindows)
        hooks_.saveWindows();
    app_.shutDown();
    if (hooks_.flushReports)
        hooks_.flushReports(3);
}

void AppDelegate::reopen()
{
    if (hooks_.showWindow)
        hooks_.showWindow("settings");
}

void AppDelegate::open(const std::vector<std::string>& urls)
{
    if (urls.empty())
        return;
    const std::string& url = urls.front();
    if (!LaunchRequests::hasOwnScheme(url)) {
        app_.transcribeFile(url);
        return;
    }
    if (auto command = URLCommand::parse(url))
        app_.controller().handle(*command, std::nullopt);
    else
        // The link comes from another application: cut and escaped for the log.
        Log::warn("Неизвестная ссылка orvane:// — " + UntrustedText::sanitized(hostAndPath(url)));
}

void AppDelegate::handle(const LaunchRequest& request)
{
    switch (request.kind) {
    case LaunchRequest::Kind::reopen: reopen(); break;
    case LaunchRequest::Kind::url:
    case LaunchRequest::Kind::file: open({request.value}); break;
    }
}

} // namespace orvane
