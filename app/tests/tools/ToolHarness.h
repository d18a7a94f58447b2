#pragma once

// A tool run in virtual time: a model manager over scripted back-ends whose
// downloads and preparations move only when the test's clock does, a console
// that keeps every line, and the tool context over them.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/tools/ToolContext.h"
#include "core/common/OrvaneError.h"
#include "core/common/Scheduler.h"
#include "core/services/EngineCatalog.h"
#include "engines/manager/ModelManager.h"

namespace orvane::test {

// Background work on threads that wait for the virtual clock: `waitUntil`
// blocks a worker until the clock reaches a time; `settle` returns once every
// worker is either finished or waiting for a later time.
class VirtualWork final : public BackgroundWork {
public:
    explicit VirtualWork(const Clock& clock)
        : clock_(clock)
    {
    }
    ~VirtualWork() override
    {
        {
            const std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }

    void start(Work work) override
    {
        const std::lock_guard lock(mutex_);
        ++active_;
        threads_.emplace_back([this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
            }
            const std::lock_guard lock(mutex_);
            --active_;
            changed_.notify_all();
        });
    }

    // On a worker: returns once the clock's uptime has reached `uptime`.
    void waitUntil(double uptime)
    {
        std::unique_lock lock(mutex_);
        const auto entry = waiting_.insert(uptime);
        changed_.notify_all();
        changed_.wait(lock, [&] { return shutdown_ || clock_.uptime() >= uptime; });
        waiting_.erase(entry);
        changed_.notify_all();
    }

    void settle()
    {
        std::unique_lock lock(mutex_);
        changed_.notify_all();
        changed_.wait(lock, [&] {
            const double now = clock_.uptime();
            const auto later = std::count_if(waiting_.begin(), waiting_.end(), [now](double t) { return t > now; });
            return later == active_;
        });
    }

private:
    const Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<double> waiting_;
    long active_ = 0;
    bool shutdown_ = false;
    std::vector<std::thread> threads_;
};

// A plain engine that answers with a fixed text, or fails, and records what it was asked.
class ScriptedEngine : public TranscriptionEngine {
public:
    explicit ScriptedEngine(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return true; }
    void prepare(std::stop_token) override
    {
        if (beforeReady)
            beforeReady();
    }
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token) override
    {
        asked.push_back(options);
        samplesHeard = clip.samples.size();
        if (during)
            during();
        if (failure)
            throw *failure;
        Transcript t;
        t.text = text;
        t.engineID = id_;
        return t;
    }

    std::string text = "ну вот привет мир";
    std::optional<OrvaneError> failure;
    std::vector<TranscriptionOptions> asked;
    std::size_t samplesHeard = 0;
    // Runs in prepare(): a preparation that takes virtual time.
    std::function<void()> beforeReady;
    // Runs in transcribe(): a recognition that takes virtual time.
    std::function<void()> during;

private:
    std::string id_;
};

// An engine's back-end whose download reports scripted progress at virtual
// times and then succeeds or fails.
class ScriptedBackend : public EngineBackend {
public:
    struct Step {
        double at; // seconds after the harness was made
        double fraction;
        std::optional<std::string> note;
    };

    ScriptedBackend(std::string_view id, EngineAvailability availability)
        : info_(*EngineCatalog::info(id))
        , availability_(std::move(availability))
    {
    }

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override
    {
        const std::lock_guard lock(mutex_);
        return availability_;
    }
    void download(const AppSettings&, ProgressHandler progress, std::stop_token) override
    {
        // Times count from when the harness was made (the tool's start), not
        // from when this worker got to run.
        const double start = origin;
        for (const Step& step : steps) {
            work->waitUntil(start + step.at);
            progress(DownloadProgress{step.fraction, step.note});
        }
        work->waitUntil(start + endsAt);
        if (failure)
            throw *failure;
        const std::lock_guard lock(mutex_);
        availability_ = EngineAvailability::ready();
    }
    void deleteModel() override { }
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings&) override
    {
        if (!engine)
            return nullptr;
        return engine;
    }
    void refresh(const AppSettings&, std::stop_token) override { ++refreshes; }
    void invalidate() override { }

    std::vector<Step> steps;
    double endsAt = 0;
    std::optional<OrvaneError> failure;
    std::shared_ptr<TranscriptionEngine> engine;
    VirtualWork* work = nullptr;
    double origin = 0;
    std::atomic<int> refreshes{0};

private:
    EngineInfo info_;
    std::mutex mutex_;
    EngineAvailability availability_;
};

class ToolHarness {
public:
    explicit ToolHarness(std::vector<std::shared_ptr<ScriptedBackend>> backends = {})
        : backends_(std::move(backends))
    {
        for (auto& backend : backends_) {
            backend->work = &work;
            backend->origin = ui.clock().uptime();
        }
        models = std::make_unique<ModelManager>(
            std::vector<std::shared_ptr<EngineBackend>>(backends_.begin(), backends_.end()), ui, work);
    }

    ~ToolHarness()
    {
        // Workers still waiting are released before the manager goes.
        models.reset();
    }

    // Moves virtual time on and lets the main thread and the workers do
    // whatever is due by then.
    void wait(double seconds)
    {
        waited.push_back(seconds);
        ui.advance(seconds);
        do {
            work.settle();
        } while (ui.runPending() > 0);
    }

    CLITools::ToolContext context()
    {
        return CLITools::ToolContext{
            console,
            *models,
            ui.clock(),
            [this] { return settings; },
            [this](double seconds) { wait(seconds); },
            [this] { ++logFlushes; },
            [this](const std::filesystem::path& file) {
                if (!loadAudio)
                    throw OrvaneError::badResponse("формат файла");
                return loadAudio(file);
            },
            [this](std::string_view id) -> std::shared_ptr<const LLMProvider> {
                auto found = providers.find(std::string(id));
                return found == providers.end() ? nullptr : found->second;
            },
            [this](const std::string& name) -> std::optional<std::string> {
                auto found = environment.find(name);
                if (found == environment.end())
                    return std::nullopt;
                return found->second;
            },
            [this](const std::string& text, const Mode& mode, const AppSettings&) {
                processed.push_back(mode.name);
                if (processText)
                    return processText(text, mode);
                return StepPipeline::Result{text + " [" + mode.name + "]", {}, false, std::nullopt};
            },
            [this](const AudioClip& clip, const AppSettings& s, const std::string& id,
                const std::function<void(const std::string&)>& onEngine) {
                if (!transcriptionStep)
                    return CLITools::DictationOutcome{};
                return transcriptionStep(clip, s, id, onEngine);
            },
        };
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);)
            result.push_back(line);
        return result;
    }

    ManualScheduler ui;
    VirtualWork work{ui.clock()};
    std::unique_ptr<ModelManager> models;
    std::string output;
    CLITools::ToolConsole console{[this](std::string_view text) { output += text; }};
    AppSettings settings;
    int logFlushes = 0;
    std::vector<double> waited;
    std::function<AudioClip(const std::filesystem::path&)> loadAudio;
    std::map<std::string, std::shared_ptr<const LLMProvider>> providers;
    std::map<std::string, std::string> environment;
    std::vector<std::string> processed;
    std::function<StepPipeline::Result(const std::string&, const Mode&)> processText;
    std::function<CLITools::DictationOutcome(
        const AudioClip&, const AppSettings&, const std::string&, const std::function<void(const std::string&)>&)>
        transcriptionStep;

private:
    std::vector<std::shared_ptr<ScriptedBackend>> backends_;
};

} // namespace orvane::test
