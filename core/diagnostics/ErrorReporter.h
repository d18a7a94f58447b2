#pragma once

// Error reports to the developer's report service, sent only with the user's
// consent: a consent gate that holds reports while the user has not decided,
// a limit per kind of report per launch, a report key that groups messages
// differing only in numbers, the removal of personal data from every field of
// every event (fingerprint included), the tail of the log as an attachment,
// every log line as a breadcrumb, and a description of the machine.
//
// `ErrorReporter::` is the process's one reporter; `Reporter` is its type, so
// that tests can make their own.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/common/MainThreadDispatcher.h"
#include "core/diagnostics/ReportClient.h"
#include "core/diagnostics/ReportGate.h"
#include "core/diagnostics/ReportPolicy.h"

namespace orvane {

class Reporter {
public:
    enum class Level { warning, error };

    // One report waiting for the user's decision.
    struct Pending {
        std::string message;
        Level level = Level::error;
        std::string group;
        std::map<std::string, std::string> extra;
        friend bool operator==(const Pending&, const Pending&) = default;
    };

    using ClientFactory = std::function<std::unique_ptr<ReportClient>()>;
    using AppState = std::function<std::map<std::string, std::string>()>;
    using ExtraContexts = std::function<std::map<std::string, std::map<std::string, std::string>>()>;

    static constexpr int maxPerKind = 3;
    static constexpr std::size_t queueCapacity = 20;
    static constexpr std::size_t maxMessageLength = 500;
    static constexpr std::size_t maxBreadcrumbLength = 300;

    // `main` runs the building of each event; it must outlive the reporter.
    Reporter(ClientFactory factory, MainThreadDispatcher& main);
    ~Reporter();
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // The endpoint address; the last value wins; starts nothing.
    void configure(std::string dsn);
    bool isConfigured() const;
    // The consent switch.
    void setEnabled(bool on);
    bool isEnabled() const;
    ReportSwitch gateState() const { return gate_.current(); }
    // Files one report; any thread.
    void report(std::string_view message, Level level, std::string_view group, std::map<std::string, std::string> extra,
        ReportPolicy policy);
    // A log line as a breadcrumb while reporting is on.
    void breadcrumb(std::string_view levelWord, std::string_view message);
    // While on: waits at most `seconds` for the client to send what it holds.
    void flush(double seconds);

    void setAppState(AppState provider);
    void setExtraContexts(ExtraContexts provider);
    // The application's path, for the environment (default: /proc/self/exe).
    void setExecutablePath(std::string path);
    std::string environment() const;

private:
    void sendOnMain(const Pending& report, ReportPolicy policy);
    bool countAgainstLimit(const Pending& report, ReportPolicy policy);
    void send(const Pending& report);
    ReportClientOptions clientOptions() const;

    ClientFactory factory_;
    MainThreadDispatcher& main_;
    ReportGate<Pending> gate_{queueCapacity};

    mutable std::mutex dsnMutex_;
    std::string dsn_;
    mutable std::mutex countMutex_;
    std::map<std::string, int> sentPerKind_;
    // Providers, the path and the running client: touched under clientMutex_.
    mutable std::mutex clientMutex_;
    AppState appState_;
    ExtraContexts extraContexts_;
    std::string executablePath_;
    std::shared_ptr<ReportClient> client_;
};

namespace ErrorReporter {

using Level = Reporter::Level;
using Policy = ReportPolicy;

// The process's reporter. Its client is the HTTP client with its queue in
// $XDG_STATE_HOME/Orvane/Reports, its main thread the one installed with
// `setMainThread` (until then every thread counts as the main thread).
Reporter& shared();
// Call once at start-up, before the first report; must outlive the process's
// reporting.
void setMainThread(MainThreadDispatcher& main);

// The endpoint named in the build configuration (ORVANE_REPORTS_ENDPOINT);
// empty when none was given, which leaves reporting off.
std::string buildEndpoint();

inline void configure(std::string dsn)
{
    shared().configure(std::move(dsn));
}
inline bool isConfigured()
{
    return shared().isConfigured();
}
inline void setEnabled(bool on)
{
    shared().setEnabled(on);
}
inline bool isEnabled()
{
    return shared().isEnabled();
}
inline void report(std::string_view message, Level level, std::string_view group,
    std::map<std::string, std::string> extra, Policy policy)
{
    shared().report(message, level, group, std::move(extra), policy);
}
inline void breadcrumb(std::string_view levelWord, std::string_view message)
{
    shared().breadcrumb(levelWord, message);
}
inline void flush(double seconds)
{
    shared().flush(seconds);
}
inline std::string environment()
{
    return shared().environment();
}

// "development" when the path lies in a build folder or is not an installed
// program; see the definition.
bool isDevPath(std::string_view path);

} // namespace ErrorReporter
} // namespace orvane
