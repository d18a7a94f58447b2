#pragma once

// Fakes for the transcription step: scripted engines and live sessions that
// spend virtual time, a model manager stand-in, a time limit that judges the
// virtual time spent, and a list of the reports filed.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "app/dictation/RoadReports.h"
#include "app/dictation/TranscriptionModels.h"
#include "app/dictation/TranscriptionStep.h"
#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"

namespace orvane::test {

// Engines the transcription tests choose, and the name the user sees for one.
inline const std::string openAI{EngineID::openAI};
inline const std::string systemSpeech{EngineID::appleSpeech};
inline std::string nameOf(const std::string& id)
{
    return EngineCatalog::info(id)->name;
}

// One answer of a scripted engine or live session.
struct Reply {
    double seconds = 0; // virtual time the call takes
    std::optional<Transcript> transcript;
    std::exception_ptr error;
    std::function<void()> during; // runs inside the call (e.g. the user cancels)

    static Reply text(std::string text, std::string engineID, double seconds = 1)
    {
        Reply r;
        r.seconds = seconds;
        r.transcript = Transcript{std::move(text), std::move(engineID), std::nullopt, seconds, std::nullopt};
        return r;
    }
    template <typename Error>
    static Reply fails(Error error, double seconds = 1)
    {
        Reply r;
        r.seconds = seconds;
        r.error = std::make_exception_ptr(std::move(error));
        return r;
    }
};

inline Transcript play(std::deque<Reply>& replies, ManualClock& clock, const std::string& id)
{
    Reply reply = replies.empty() ? Reply::text("текст " + id, id) : replies.front();
    if (!replies.empty())
        replies.pop_front();
    clock.advance(reply.seconds);
    if (reply.during)
        reply.during();
    if (reply.error)
        std::rethrow_exception(reply.error);
    return *reply.transcript;
}

class ScriptedEngine final : public TranscriptionEngine {
public:
    ScriptedEngine(std::string id, bool local, ManualClock& clock)
        : id_(std::move(id))
        , local_(local)
        , clock_(clock)
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return local_; }
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token) override
    {
        ++calls;
        seenOptions.push_back(options);
        seenSamples = clip.samples.size();
        return play(replies, clock_, id_);
    }

    std::deque<Reply> replies;
    int calls = 0;
    std::vector<TranscriptionOptions> seenOptions;
    std::size_t seenSamples = 0;

private:
    std::string id_;
    bool local_;
    ManualClock& clock_;
};

class ScriptedLive final : public LiveChunkedTranscription {
public:
    ScriptedLive(std::string engineID, ManualClock& clock)
        : engineID_(std::move(engineID))
        , clock_(clock)
    {
    }
    std::string engineID() const override { return engineID_; }
    void feed(std::span<const float>) override { }
    Transcript finish(std::optional<std::span<const float>> recording, std::stop_token) override
    {
        ++finishes;
        recordingSize = recording ? std::optional<std::size_t>(recording->size()) : std::nullopt;
        return play(replies, clock_, engineID_);
    }
    void cancel() override { ++cancels; }
    ProgressHandler onProgress() const override { return {}; }
    void setOnProgress(ProgressHandler) override { }
    std::string report() const override { return {}; }

    std::deque<Reply> replies;
    int finishes = 0;
    int cancels = 0;
    std::optional<std::size_t> recordingSize;

private:
    std::string engineID_;
    ManualClock& clock_;
};

// The model manager as the step sees it, set up by each test.
class FakeModels final : public TranscriptionModels {
public:
    ModelManager::Status status(const std::string& id) override
    {
        auto it = statuses.find(id);
        return it == statuses.end() ? ModelManager::Status::ready() : it->second;
    }
    bool isPreparing(const std::string& id) override { return preparing.contains(id); }
    std::optional<std::string> readyAlternative(const std::string& to, const std::optional<std::string>&) override
    {
        auto it = alternatives.find(to);
        return it == alternatives.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::shared_ptr<TranscriptionEngine> engine(const std::string& id, const AppSettings&) override
    {
        asked.push_back(id);
        auto it = engines.find(id);
        return it == engines.end() ? nullptr : it->second;
    }
    std::optional<EngineInfo> info(const std::string& id) override
    {
        if (const EngineInfo* row = EngineCatalog::info(id))
            return *row;
        return std::nullopt;
    }

    std::map<std::string, ModelManager::Status> statuses;
    std::set<std::string> preparing;
    std::map<std::string, std::string> alternatives;
    std::map<std::string, std::shared_ptr<TranscriptionEngine>> engines;
    std::vector<std::string> asked;
};

// What the step filed: reports without a log line, and ERROR lines with reports.
struct FiledReports {
    struct Entry {
        std::string kind; // "report" or "error"
        std::string message;
        Reporter::Level level = Reporter::Level::error;
        std::string group;
        ReportPolicy policy = ReportPolicy::always;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    RoadReports sink()
    {
        return RoadReports{
            [this](std::string_view message, Reporter::Level level, std::string_view group, ReportPolicy policy) {
                std::lock_guard lock(mutex);
                entries.push_back({"report", std::string(message), level, std::string(group), policy});
            },
            [this](std::string_view message, ReportPolicy policy, std::source_location) {
                std::lock_guard lock(mutex);
                entries.push_back({"error", std::string(message), Reporter::Level::error, "", policy});
            },
        };
    }

    std::mutex mutex;
    std::vector<Entry> entries;
};

// Runs the work at once on the calling thread and judges the virtual time it
// took against the limit: over the limit, the work's token is asked to stop
// and the call times out. A caller that asked to stop meanwhile gets cancelled.
class VirtualLimit {
public:
    explicit VirtualLimit(ManualClock& clock)
        : clock_(clock)
    {
    }
    TranscriptionStep::TimeLimit limit()
    {
        return [this](double seconds, std::function<Transcript(std::stop_token)> work, std::stop_token caller) {
            limits.push_back(seconds);
            std::stop_source workStop;
            const double started = clock_.uptime();
            std::optional<Transcript> result;
            std::exception_ptr error;
            try {
                result = work(workStop.get_token());
            } catch (...) {
                error = std::current_exception();
            }
            if (caller.stop_requested()) {
                workStop.request_stop();
                throw OrvaneError::cancelled();
            }
            if (clock_.uptime() - started > seconds) {
                workStop.request_stop();
                ++stopsAsked;
                throw OrvaneError::timeout();
            }
            if (error)
                std::rethrow_exception(error);
            return *result;
        };
    }

    std::vector<double> limits;
    int stopsAsked = 0;

private:
    ManualClock& clock_;
};

} // namespace orvane::test
