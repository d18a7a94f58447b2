/*
 * Collects error reports and sends them only while the consent gate is on. A report passes the
 * gate and the per-kind limit, then `main_.run` builds its event in `send`, which redacts the
 * text, adds app state, extra contexts and the log tail, and hands the event to the running
 * client. `setEnabled` turns the gate on or off: it creates and starts a client through the
 * factory, publishes it in `client_`, then replays the reports the gate held. Three mutexes guard
 * separate state (endpoint, counts, client and providers), and no code path holds two at once.
 * `ErrorReporter::shared` builds the process's reporter on a dispatcher that forwards to the main
 * thread once one is installed.
 */
#include "core/diagnostics/ErrorReporter.h"

#include "core/common/Clock.h"
#include "core/diagnostics/HttpReportClient.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/ReportScrubbing.h"
#include "core/diagnostics/SystemInfo.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#ifndef ORVANE_REPORTS_ENDPOINT
#define ORVANE_REPORTS_ENDPOINT ""
#endif

namespace orvane {

namespace {

// Only the ASCII letters A to Z change, so bytes of multi-byte UTF-8 characters pass through
// untouched; "AbC" becomes "abc".
std::string lowercaseAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Every value goes in as a string; the map's sorted order carries over to the keys of the object.
json::Value toObject(const std::map<std::string, std::string>& dictionary)
{
    json::Value out = json::Value::object();
    for (const auto& [key, value] : dictionary)
        out[key] = value;
    return out;
}

// On any error the result is empty, and `isDevPath("")` then returns true, so an unreadable link
// counts as development.
std::string selfExecutable()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace

Reporter::Reporter(ClientFactory factory, MainThreadDispatcher& main)
    : factory_(std::move(factory))
    , main_(main)
{
}

// The client is moved out under the lock and closed after it is released, so `close` never runs
// while `clientMutex_` is held.
Reporter::~Reporter()
{
    std::shared_ptr<ReportClient> client;
    {
        std::lock_guard lock(clientMutex_);
        client = std::move(client_);
    }
    if (client)
        client->close();
}

void Reporter::configure(std::string dsn)
{
    std::lock_guard lock(dsnMutex_);
    dsn_ = std::move(dsn);
}

// Configured means a non-empty endpoint; `configure("")` therefore unconfigures the reporter.
bool Reporter::isConfigured() const
{
    std::lock_guard lock(dsnMutex_);
    return !dsn_.empty();
}

bool Reporter::isEnabled() const
{
    return gate_.current() == ReportSwitch::on;
}

// The endpoint is read under `dsnMutex_` alone; `environment()` takes `clientMutex_` afterwards,
// never both at once.
ReportClientOptions Reporter::clientOptions() const
{
    ReportClientOptions options;
    {
        std::lock_guard lock(dsnMutex_);
        options.endpoint = dsn_;
    }
    options.environment = environment();
    options.sendDefaultPersonalData = false;
    options.maxBreadcrumbs = 150;
    options.maxCachedReports = 100;
    options.captureCrashes = true;
    options.appHangTimeout = 5.0;
    options.mainThread = &main_;
    // The scrubbing hooks travel with the options, so the client runs them on every event before
    // it is written and on every breadcrumb before it is kept.
    options.beforeSend = [](ReportEvent& event) { ReportScrubbing::scrub(event); };
    options.beforeBreadcrumb = [](Breadcrumb& breadcrumb) { ReportScrubbing::scrub(breadcrumb); };
    return options;
}

void Reporter::setEnabled(bool on)
{
    // Asking to turn on without an endpoint is treated as a switch-off, which also closes any
    // running client.
    if (on && !isConfigured()) {
        Log::warnOnce("Отчёты об ошибках: у приложения нет адреса сервиса отчётов (DSN) — не отправляются");
        on = false;
    }
    if (!on) {
        // `turnOff` returns the earlier state; only a reporter that was on has a client to close
        // and a message to log.
        const ReportSwitch previous = gate_.turnOff();
        if (previous != ReportSwitch::on)
            return;
        std::shared_ptr<ReportClient> client;
        {
            std::lock_guard lock(clientMutex_);
            client = std::move(client_);
        }
        if (client)
            client->close();
        Log::info("Отчёты об ошибках выключены");
        return;
    }

    // Without a ticket nothing starts; otherwise the client is built and started before the gate
    // is told the start is finished.
    const auto ticket = gate_.beginTurnOn();
    if (!ticket)
        return;
    // A missing factory or a null client still lets the gate finish turning on; `send` then finds
    // no client and drops each report.
    std::shared_ptr<ReportClient> client = factory_ ? factory_() : nullptr;
    if (client) {
        client->start(clientOptions());
        json::Value machine = json::Value::object();
        for (const auto& [key, value] : SystemInfo::collect())
            machine[key] = value;
        client->setContext("mac", machine);
        client->setTag("chip", SystemInfo::chip());
        client->setTag("ram_gb", SystemInfo::ramGB());
    }
    // An empty result means a switch-off arrived while the client was starting, so the new client
    // is closed and never published.
    auto queued = gate_.finishTurnOn(*ticket);
    if (!queued) {
        // A switch-off came in during the start: it wins.
        if (client)
            client->close();
        return;
    }
    {
        std::lock_guard lock(clientMutex_);
        // The client is published before the held reports are replayed, so each replayed `send`
        // finds it.
        client_ = client;
    }
    Log::info("Отчёты об ошибках включены");
    for (auto& pending : *queued) {
        if (!gate_.admit(pending))
            continue;
        // `Pending` does not keep the caller's policy, so a held report is counted with the
        // `always` limit of `maxPerKind`.
        if (!countAgainstLimit(pending, ReportPolicy::always))
            continue;
        main_.run([this, pending] { send(pending); });
    }
}

bool Reporter::countAgainstLimit(const Pending& report, ReportPolicy policy)
{
    // With `maxPerKind` at 3, the fourth report with the same key is refused; with `oncePerLaunch`
    // the second is. Both policies share the same count per key.
    const int limit = policy == ReportPolicy::oncePerLaunch ? 1 : maxPerKind;
    const std::string key = ReportScrubbing::reportKey(report.message, report.group);
    std::lock_guard lock(countMutex_);
    int& count = sentPerKind_[key];
    if (count >= limit)
        return false;
    ++count;
    return true;
}

void Reporter::report(std::string_view message, Level level, std::string_view group,
    std::map<std::string, std::string> extra, ReportPolicy policy)
{
    if (policy == ReportPolicy::never)
        return;
    Pending pending{std::string(message), level, std::string(group), std::move(extra)};
    // A report the gate does not admit goes no further here and is not counted.
    if (!gate_.admit(pending))
        return;
    if (!countAgainstLimit(pending, policy))
        return;
    main_.run([this, pending = std::move(pending)] { send(pending); });
}

// Runs through the main-thread dispatcher. The providers are copied under the lock and called
// after it is released, so they may call back into the reporter's setters.
void Reporter::send(const Pending& report)
{
    std::shared_ptr<ReportClient> client;
    AppState appStateProvider;
    ExtraContexts extraProvider;
    {
        std::lock_guard lock(clientMutex_);
        client = client_;
        appStateProvider = appState_;
        extraProvider = extraContexts_;
    }
    if (!client)
        return;
    const auto appState = appStateProvider ? appStateProvider() : std::map<std::string, std::string>{};
    const auto extraContexts
        = extraProvider ? extraProvider() : std::map<std::string, std::map<std::string, std::string>>{};

    // Flushed first, so the tail read next includes the lines written just before this report.
    Log::flush();
    const auto tail = Log::tail(Log::fileURL(), 300, 96'000);

    // Every text is redacted before it goes anywhere near the client; the
    // fingerprint is made from the redacted message too, so no home folder
    // reaches the service through it.
    const std::string redactedMessage = ReportScrubbing::redacted(report.message);
    ReportEvent event;
    // Only `Level::error` maps to an error; every other level becomes a warning.
    event.level = report.level == Level::error ? ReportLevel::error : ReportLevel::warning;
    event.message = ReportScrubbing::truncated(redactedMessage, maxMessageLength);
    // Grouping uses the redacted message, so two reports differing only in a home folder still
    // group together.
    event.fingerprint = {report.group, ReportScrubbing::messageKey(redactedMessage)};
    event.tags["where"] = report.group;
    if (!appState.empty()) {
        if (auto engine = appState.find("activeEngine"); engine != appState.end())
            event.tags["engine"] = engine->second;
        event.contexts["app"] = toObject(appState);
    }
    if (!report.extra.empty())
        event.contexts["details"] = toObject(report.extra);
    // Added last, so an extra context named "app" or "details" replaces the one set above.
    for (const auto& [name, dictionary] : extraContexts)
        event.contexts[name] = toObject(dictionary);
    if (tail)
        event.attachments.push_back({*tail, lowercaseAscii(Log::appName()) + ".log", "text/plain"});
    client->capture(std::move(event));
}

void Reporter::breadcrumb(std::string_view levelWord, std::string_view message)
{
    if (gate_.current() != ReportSwitch::on)
        return;
    std::shared_ptr<ReportClient> client;
    {
        std::lock_guard lock(clientMutex_);
        client = client_;
    }
    if (!client)
        return;
    Breadcrumb crumb;
    // Only the exact words "ERROR" and "WARN" map to error and warning; anything else, lowercase
    // included, is info.
    crumb.level = levelWord == "ERROR" ? ReportLevel::error
        : levelWord == "WARN"          ? ReportLevel::warning
                                       : ReportLevel::info;
    crumb.category = "log";
    crumb.message = std::string(message);
    crumb.timestamp = SystemClock::shared().now();
    client->addBreadcrumb(std::move(crumb));
}

void Reporter::flush(double seconds)
{
    if (gate_.current() != ReportSwitch::on)
        return;
    std::shared_ptr<ReportClient> client;
    {
        std::lock_guard lock(clientMutex_);
        client = client_;
    }
    if (client)
        client->flush(seconds);
}

void Reporter::setAppState(AppState provider)
{
    std::lock_guard lock(clientMutex_);
    appState_ = std::move(provider);
}

void Reporter::setExtraContexts(ExtraContexts provider)
{
    std::lock_guard lock(clientMutex_);
    extraContexts_ = std::move(provider);
}

void Reporter::setExecutablePath(std::string path)
{
    std::lock_guard lock(clientMutex_);
    executablePath_ = std::move(path);
}

// An executable path set through `setExecutablePath` takes precedence over the path read from
// `/proc/self/exe`.
std::string Reporter::environment() const
{
    std::string path;
    {
        std::lock_guard lock(clientMutex_);
        path = executablePath_;
    }
    if (path.empty())
        path = selfExecutable();
    return ErrorReporter::isDevPath(path) ? "development" : "production";
}

namespace ErrorReporter {

namespace {

// Until the application installs its main thread, every thread counts as it.
class ForwardingDispatcher final : public MainThreadDispatcher {
public:
    bool isMainThread() const override
    {
        auto* target = target_.load();
        // With no target installed, every thread answers that it is the main thread.
        return target ? target->isMainThread() : true;
    }
    void post(Task task) override
    {
        // Without a target, the task is not queued anywhere; it goes straight to `runGuarded`.
        if (auto* target = target_.load())
            target->post(std::move(task));
        else
            runGuarded(task);
    }
    // Atomic, so `setMainThread` can store the target while other threads post.
    std::atomic<MainThreadDispatcher*> target_{nullptr};
};

ForwardingDispatcher& forwarding()
{
    static ForwardingDispatcher dispatcher;
    return dispatcher;
}

} // namespace

Reporter& shared()
{
    // A function-local static: the reporter and its client factory are built on the first call,
    // and the client itself only when reporting is turned on.
    static Reporter reporter(
        [] { return std::make_unique<HttpReportClient>(Log::directory() / "Reports"); }, forwarding());
    return reporter;
}

void setMainThread(MainThreadDispatcher& main)
{
    forwarding().target_.store(&main);
}

std::string buildEndpoint()
{
    return ORVANE_REPORTS_ENDPOINT;
}

bool isDevPath(std::string_view path)
{
    // A "/build/" anywhere wins over an install prefix: "/opt/x/build/app" is development,
    // "/usr/bin/app" is production and "/home/u/app" is development.
    if (path.find("/build/") != std::string_view::npos)
        return true;
    // An installed program lives in a system folder, in /opt, or in a
    // Flatpak's /app; anything else is a build run from somewhere.
    for (std::string_view installed : {"/usr/bin/", "/usr/local/bin/", "/usr/lib/", "/opt/", "/app/"}) {
        // `rfind` at position 0 is a prefix test.
        if (path.rfind(installed, 0) == 0)
            return false;
    }
    return true;
}

} // namespace ErrorReporter
} // namespace orvane
