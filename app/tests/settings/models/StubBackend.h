#pragma once

// A speech-engine back-end whose availability the test sets and whose
// download reports what the test scripts, then waits until the test lets it end.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/services/EngineCatalog.h"
#include "core/tests/support/SilentEngine.h"
#include "engines/common/EngineBackend.h"
#include "engines/manager/BackgroundWork.h"

namespace orvane::test {

class StubBackend final : public EngineBackend {
public:
    explicit StubBackend(std::string_view id, EngineAvailability availability = EngineAvailability::notDownloaded())
        : info_(*EngineCatalog::info(id))
        , availability_(std::move(availability))
    {
    }

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override { return availability_; }
    void download(const AppSettings&, ProgressHandler progress, std::stop_token) override
    {
        for (const auto& report : reports) {
            progress(report);
        }
        std::unique_lock lock(mutex_);
        reported_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        availability_ = EngineAvailability::ready();
    }
    void deleteModel() override
    {
        ++deletes;
        availability_ = EngineAvailability::notDownloaded();
    }
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings&) override
    {
        return std::make_shared<SilentEngine>(info_.id);
    }
    void refresh(const AppSettings&, std::stop_token) override { }
    void invalidate() override { }

    // Whether the download reported and now waits; false after a minute without.
    [[nodiscard]] bool waitUntilReported()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return reported_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    EngineInfo info_;
    EngineAvailability availability_;
    std::vector<DownloadProgress> reports;
    int deletes = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reported_ = false;
    bool released_ = false;
};

// Runs held background work on a thread of its own, so that a download can
// stand still half way while the test looks. Lets the download end before it
// waits for the thread, also when the test stops early.
class WorkRunner {
public:
    WorkRunner(ManualWork& work, StubBackend& backend)
        : backend_(backend)
        , thread_([&work] { work.runNext(); })
    {
    }
    ~WorkRunner()
    {
        backend_.release();
        thread_.join();
    }

private:
    StubBackend& backend_;
    std::thread thread_;
};

} // namespace orvane::test
