#pragma once

// A report client that keeps what it is given, applying the hooks like the
// real one, so that tests can read back every event and breadcrumb.

#include "core/diagnostics/ReportClient.h"

#include <functional>
#include <mutex>
#include <vector>

namespace orvane::test {

struct FakeReportLog {
    std::mutex mutex;
    int starts = 0;
    int closes = 0;
    int flushes = 0;
    std::vector<ReportEvent> events;
    std::vector<Breadcrumb> breadcrumbs;
    std::map<std::string, json::Value> contexts;
    std::map<std::string, std::string> tags;
    ReportClientOptions options;
    // Runs inside start(), after it was counted (to switch off during a start).
    std::function<void()> duringStart;
};

class FakeReportClient final : public ReportClient {
public:
    explicit FakeReportClient(FakeReportLog& log)
        : log_(log)
    {
    }
    void start(const ReportClientOptions& options) override
    {
        std::function<void()> during;
        {
            std::lock_guard lock(log_.mutex);
            ++log_.starts;
            log_.options = options;
            during = log_.duringStart;
        }
        if (during)
            during();
    }
    void setContext(const std::string& name, const json::Value& dictionary) override
    {
        std::lock_guard lock(log_.mutex);
        log_.contexts[name] = dictionary;
    }
    void setTag(const std::string& name, const std::string& value) override
    {
        std::lock_guard lock(log_.mutex);
        log_.tags[name] = value;
    }
    void capture(ReportEvent event) override
    {
        std::lock_guard lock(log_.mutex);
        if (log_.options.beforeSend)
            log_.options.beforeSend(event);
        log_.events.push_back(std::move(event));
    }
    void addBreadcrumb(Breadcrumb breadcrumb) override
    {
        std::lock_guard lock(log_.mutex);
        if (log_.options.beforeBreadcrumb)
            log_.options.beforeBreadcrumb(breadcrumb);
        log_.breadcrumbs.push_back(std::move(breadcrumb));
    }
    void flush(double) override
    {
        std::lock_guard lock(log_.mutex);
        ++log_.flushes;
    }
    void close() override
    {
        std::lock_guard lock(log_.mutex);
        ++log_.closes;
    }

private:
    FakeReportLog& log_;
};

} // namespace orvane::test
