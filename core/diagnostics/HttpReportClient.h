#pragma once

// The application's own report client. Every captured event is written to an
// on-disk queue first and then posted as JSON with libcurl to the configured
// endpoint; what cannot be sent now (no network, a server error) stays queued
// for a later start, at most `maxCachedReports` events, oldest dropped first.
// While started it records crashes: fatal signals and std::terminate write a
// crash file with async-signal-safe calls only, and the next start turns it
// into an event and sends it. The endpoint's user part, if any, is the
// project's key and goes in the "X-Orvane-Report-Key" header. With a main
// thread in its options it also reports hangs: a main thread that does not
// answer for `appHangTimeout` seconds (see HangWatch).

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/common/Clock.h"
#include "core/common/SerialQueue.h"
#include "core/diagnostics/HangWatch.h"
#include "core/diagnostics/ReportClient.h"

namespace orvane {

class HttpReportClient final : public ReportClient {
public:
    // `folder` holds the queue and the crash files, named by `clock`'s time.
    explicit HttpReportClient(std::filesystem::path folder, const Clock& clock = SystemClock::shared());
    ~HttpReportClient() override;

    void start(const ReportClientOptions& options) override;
    void setContext(const std::string& name, const json::Value& dictionary) override;
    void setTag(const std::string& name, const std::string& value) override;
    void capture(ReportEvent event) override;
    void addBreadcrumb(Breadcrumb breadcrumb) override;
    void flush(double seconds) override;
    void close() override;

    const std::filesystem::path& folder() const { return folder_; }

    // A crash file's text as an event (before scrubbing); public for tests.
    static ReportEvent crashEvent(const std::string& crashText, Date when);
    // The event of a main thread silent for `seconds`; public for tests.
    static ReportEvent hangEvent(double seconds);

private:
    void startHangWatch(const ReportClientOptions& options);
    void stopHangWatch();
    void sendQueued();
    void adoptCrashFiles();
    void trimQueue();
    bool post(const std::string& body);

    std::filesystem::path folder_;
    const Clock& clock_;
    std::mutex mutex_;
    ReportClientOptions options_;
    bool running_ = false;
    std::map<std::string, json::Value> contexts_;
    std::map<std::string, std::string> tags_;
    std::deque<Breadcrumb> breadcrumbs_;
    std::atomic<bool> closed_{true};
    std::unique_ptr<SerialQueue> worker_;
    // The hang watch and the thread it runs on when the options name none;
    // both go before the rest of the client.
    std::unique_ptr<Scheduler> hangThread_;
    std::unique_ptr<HangWatch> hangWatch_;
};

// Crash handlers of the running client (one at a time in the process).
namespace CrashHandlers {
// Installs the handlers; crashes are written to `file`.
void install(const std::filesystem::path& file);
// Restores what was there before.
void uninstall();
} // namespace CrashHandlers

} // namespace orvane
