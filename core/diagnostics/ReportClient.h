#pragma once

// What the error reporter needs of a report client: start with options and
// hooks, a global scope, capture of one event, breadcrumbs, flush with a time
// limit, close. The application's client is HttpReportClient; tests use a fake.

#include <functional>
#include <string>

#include "core/common/MainThreadDispatcher.h"
#include "core/common/Scheduler.h"
#include "core/diagnostics/ReportEvent.h"

namespace orvane {

struct ReportClientOptions {
    std::string endpoint;
    std::string environment;
    bool sendDefaultPersonalData = false;
    int maxBreadcrumbs = 150;
    int maxCachedReports = 100;
    // Records crashes (fatal signals, std::terminate) and sends them at the
    // next start.
    bool captureCrashes = true;
    // Reports a hang when `mainThread` leaves a probe unanswered this many
    // seconds; 0 or no main thread: no hang reports. The watch runs on
    // `hangWatcher` when given (tests: virtual time), else on a thread of
    // the client's own.
    double appHangTimeout = 5.0;
    MainThreadDispatcher* mainThread = nullptr;
    Scheduler* hangWatcher = nullptr;
    // Changes every event before it is stored or sent; runs on the client's
    // thread.
    std::function<void(ReportEvent&)> beforeSend;
    // Changes every breadcrumb as it is added.
    std::function<void(Breadcrumb&)> beforeBreadcrumb;
};

class ReportClient {
public:
    virtual ~ReportClient() = default;
    virtual void start(const ReportClientOptions& options) = 0;
    virtual void setContext(const std::string& name, const json::Value& dictionary) = 0;
    virtual void setTag(const std::string& name, const std::string& value) = 0;
    // Takes the event (level, message, fingerprint, tags, contexts,
    // attachments set by the caller), adds the global scope and the
    // breadcrumbs, and sends it without making the caller wait.
    virtual void capture(ReportEvent event) = 0;
    virtual void addBreadcrumb(Breadcrumb breadcrumb) = 0;
    // Returns when what was captured is sent, or when `seconds` have passed.
    virtual void flush(double seconds) = 0;
    // Nothing more is sent until the next start.
    virtual void close() = 0;
};

} // namespace orvane
